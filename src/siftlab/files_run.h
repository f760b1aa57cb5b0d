#pragma once

#include "core_batch.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace siftlab {

class PictureDialog;

/// The files a run over several pictures works on, chosen in the window's multiple-selection open
/// dialog "OpenDialog1" (a child of the window, so that its filter index can be stored with the
/// window's settings as "OpenDialog1.FilterIndex").
class FileChoice {
public:
    FileChoice(QWidget* window, const QString& filter, const QString& defaultExt, int filterIndex);

    /// Shows the dialog; false when it was cancelled or nothing was chosen.
    bool choose();
    PictureDialog* dialog() const { return m_dialog; }
    /// The chosen files in the dialog's order, as the core takes them.
    std::vector<std::string> paths() const;
    /// How many workers a run over these files may use (all cores, bounded by free memory).
    int workers(std::size_t bytesPerFile) const;

private:
    PictureDialog* m_dialog;
    QStringList m_files;
};

/// Runs a core run over files (runBatch, runBranEvaluation, runAlbum); an exception thrown past the
/// run (out of memory) ends it as Failed with its message, as a file that cannot be read does.
template <typename Result, typename Run> Result failedOnException(Run&& run)
{
    try {
        return run();
    } catch (const std::exception& e) {
        Result result;
        result.outcome = sift::BatchOutcome::Failed;
        result.error = e.what();
        return result;
    }
}

/// The filter of the colour batch dialogs (grain, groats, bran, album); the third entry is the default.
QString colourPicturesFilter();

} // namespace siftlab
