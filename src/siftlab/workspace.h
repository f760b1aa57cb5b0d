#pragma once

#include "background_run.h"

#include "imaging/picture.h"
#include "settings/display_options.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace siftlab {

class ResultsWindow;
class MainWindow;
class PictureWindow;

/// What the commands of siftlab share about the current picture and its analysis, plus the four
/// standing document windows. One instance, owned by the main window, for the whole run; touched
/// only from the user-interface thread. Field names are those the commands use everywhere.
///
/// The pictures are owned by the image windows; the measured values live only in the cells of
/// ResultsWindow's table.
class Workspace {
public:
    explicit Workspace(MainWindow& main);

    // The source picture as registered at load.
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    sift::PixelFormat LoadedPixelFormat = sift::PixelFormat::Custom; // Custom: no picture
    QString SourceFileName; // full path; after a scan the file it was saved to or the source name

    // Units of the results.
    int16_t Dpi = 600;
    int16_t ConversionDpi = 600;
    bool UnitsArePixels = true;
    uint8_t FractionDigits = 4;
    /// The decimal places chosen for the last conversion to millimetres. With ConversionDpi it
    /// fixes the factors of every way back to pixels (conversion, saving, hand-off): each column
    /// starts from these places, so whole pixels come back exactly; FractionDigits only keeps
    /// the places of the last column.
    uint8_t ConversionPlaces = 4;

    // Scanner.
    bool ScanInMemory = false;
    std::optional<sift::Picture> ScannedBitmap;
    bool TwainAvailable = false;

    // Results and particle labels: element n - 1 is the label of table row n.
    bool ResultsPresent = false;
    std::vector<int32_t> LabelX;
    std::vector<int32_t> LabelY;

    // Flags of the tool windows and long operations.
    bool Applied = false;
    bool UpDownDriving = false;
    bool TrackBarDriving = false;

    // Display options (colours with red in the lowest byte).
    sift::Colour DarkFillColour = 255;
    sift::Colour LightFillColour = 65535;
    sift::Colour LineColour = 0;
    sift::Colour TextColour = 0;
    bool TransparentText = false;
    bool BackgroundIsBlack = true;
    bool DetectedBackgroundIsBlack = true;

    /// The source picture serialized as BMP for preview and cancel of the tool windows; none
    /// until first used (see PictureWindow::saveToRestoreBuffer).
    std::optional<std::vector<uint8_t>> RestoreBuffer;

    // The standing document windows (owned by the main window's MDI area).
    ResultsWindow* resultsWindow = nullptr;
    PictureWindow* sourceWindow = nullptr;
    PictureWindow* lengthWindow = nullptr;
    PictureWindow* numberWindow = nullptr;

    /// Registers the source picture's size, depth and file.
    void setSourceImageInfo(int32_t width, int32_t height, sift::PixelFormat format, const QString& fileName);
    /// Empties the chosen image windows (in the order number, length, source) whose picture is not empty.
    void clearImageWindows(bool source, bool length, bool number);
    /// Resets the results table to 2 x 5 empty cells, clears the label positions, sizes the columns.
    void clearResults();
    /// Empties LabelX and LabelY and clears ResultsPresent.
    void clearLabelPositions();
    /// Decides the background of the freshly loaded source picture (a 4- or 8-bit picture is
    /// turned into 24 bits) and stores it in the display options.
    void detectBackground();
    /// Brings the source picture back from its file or from the scanned copy; the background
    /// becomes the one detected at load. Nothing happens while the source window is empty.
    void reloadSourceImage();
    /// Loads the display options from section "options", with the background replaced as asked,
    /// and writes the section back.
    void applyStoredOptions(sift::BackgroundOverride override);
    /// The three bytes (blue, green, red) of a 24-bit row for a colour.
    static std::array<uint8_t, 3> colourToPixelBytes(sift::Colour colour);

    /// Rewrites the hints of the three image windows from their pictures.
    void refreshImageHints();

    MainWindow& mainForm() const { return m_main; }

    /// The long operations of the program: one at a time on a worker thread; Esc requests the stop
    /// of the one running (busy() tells whether one runs).
    BackgroundRun& runner() { return m_runner; }

private:
    MainWindow& m_main;
    BackgroundRun m_runner;
};

} // namespace siftlab
