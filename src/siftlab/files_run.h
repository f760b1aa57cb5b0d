#pragma once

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

/// The filter of the colour batch dialogs (grain, groats, bran, album); the third entry is the default.
QString colourPicturesFilter();

} // namespace siftlab
