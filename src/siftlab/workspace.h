#pragma once

#include "document.h"

#include "settings/display_options.h"

#include <array>
#include <cstdint>

namespace siftlab {

class ResultsWindow;
class PictureWindow;
class ToolHost;

/// The document of siftlab with the four standing document windows that show it, and the commands
/// that touch both (clearing the results with their grid, reloading the source into its window). One
/// instance, owned by the main window, for the whole run; touched only from the user-interface thread.
/// The data lives in Document, which knows no window; code that only reads or changes the data takes
/// a Document (ToolHost::document()), code that also drives the windows takes this class.
class Workspace : public Document {
    Q_OBJECT
public:
    explicit Workspace(ToolHost& host);

    // The standing document windows (owned by the main window's MDI area).
    ResultsWindow* resultsWindow = nullptr;
    PictureWindow* sourceWindow = nullptr;
    PictureWindow* lengthWindow = nullptr;
    PictureWindow* numberWindow = nullptr;

    /// Empties the chosen image windows (in the order number, length, source) whose picture is not empty.
    void clearImageWindows(bool source, bool length, bool number);
    /// Resets the results table to 2 x 5 empty cells, clears the label positions, sizes the columns.
    void clearResults();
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

    /// The frame that holds the windows.
    ToolHost& host() const { return m_host; }

private:
    ToolHost& m_host;
};

} // namespace siftlab
