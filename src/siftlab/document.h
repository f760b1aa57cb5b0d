#pragma once

#include "results_table_model.h"
#include "widgets/background_run.h"

#include "imaging/picture.h"
#include "settings/display_options.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace siftlab {

using widgets::BackgroundRun;

/// The document of siftlab: the source picture with its file name and loaded format, the scanned
/// copy, the restore copy of the tool windows, the display options, the results (table and
/// particle labels) and their units, and the long operations that work on them. One instance for
/// the whole run, touched only from the user-interface thread (a worker reads the pictures only
/// while the document's runner is busy, and then nothing else changes them).
///
/// The windows show it: SourceWindow paints sourcePicture(), ResultsWindow's grid shows results().
/// Field names are those the commands use everywhere.
class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // The source picture as registered at load.
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    sift::PixelFormat LoadedPixelFormat = sift::PixelFormat::Custom; // Custom: no picture
    QString SourceFileName; // full path; after a scan the file it was saved to or the source name
    QString LastAnalysisTitle; // the title of the analysis window last closed with OK, for the report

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
    /// The analysis behind the results ("flour", "grain", "groats"; empty when unknown), for the journal.
    QString LastAnalysis;
    std::vector<int32_t> LabelX;
    std::vector<int32_t> LabelY;

    // Flags of the tool windows.
    bool Applied = false;
    bool UpDownDriving = false;
    bool TrackBarDriving = false;

    /// The display options the analyses draw with (colours with red in the lowest byte).
    sift::DisplayOptions Display;
    bool DetectedBackgroundIsBlack = true;

    /// The source picture serialized as BMP for preview and cancel of the tool windows; none
    /// until first used (see saveToRestoreBuffer).
    std::optional<std::vector<uint8_t>> RestoreBuffer;

    /// The source picture (SourceWindow shows it). Code that changes it calls
    /// sourcePictureChanged() afterwards.
    sift::Picture& sourcePicture() { return m_source; }
    const sift::Picture& sourcePicture() const { return m_source; }
    /// Replaces the source picture and tells the windows.
    void setSourcePicture(sift::Picture picture);
    /// Tells the windows that the source picture changed in place.
    void sourcePictureChanged() { Q_EMIT sourceChanged(); }

    /// The results table (ResultsWindow's grid shows it; the cells are the only store of results).
    ResultsTableModel& results() { return m_results; }
    const ResultsTableModel& results() const { return m_results; }

    /// The long operations on the document: one at a time on a worker thread.
    BackgroundRun& runner() { return m_runner; }

    /// Registers the source picture's size, depth and file.
    void setSourceImageInfo(int32_t width, int32_t height, sift::PixelFormat format, const QString& fileName);
    /// Empties LabelX and LabelY and clears ResultsPresent.
    void clearLabelPositions();

    /// Serializes the source picture into the restore buffer; false when that failed (no memory).
    bool saveToRestoreBuffer();
    /// Reads the source picture back from the restore buffer; false when there is none or it
    /// cannot be read.
    bool restoreFromRestoreBuffer();
    /// Empties the restore buffer and releases its memory; false when there was nothing to release.
    bool clearRestoreBuffer();

Q_SIGNALS:
    /// The source picture was replaced or changed in place.
    void sourceChanged();

private:
    sift::Picture m_source;
    ResultsTableModel m_results;
    BackgroundRun m_runner;
};

} // namespace siftlab
