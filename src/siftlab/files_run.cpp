/*
 * Wraps a multiple-selection picture dialog so that a run over several files gets its input.
 * choose() fills the file list, then paths() hands it to the core and workers() sizes the run by
 * the number of files.
 */
#include "files_run.h"

#include "picture_dialog.h"

#include "core_batch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace siftlab {

FileChoice::FileChoice(QWidget* window, const QString& filter, const QString& defaultExt, int filterIndex)
    : m_dialog(new PictureDialog(
        PictureDialog::Mode::OpenMany, QStringLiteral("OpenDialog1"), filter, defaultExt, filterIndex, window))
{
}

bool FileChoice::choose()
{
    // The list is cleared first, so a cancelled dialog leaves no files from an earlier choice for
    // paths() or workers().
    m_files.clear();
    if (!m_dialog->execute())
        return false;
    m_files = m_dialog->fileNames();
    return !m_files.isEmpty();
}

std::vector<std::string> FileChoice::paths() const
{
    std::vector<std::string> out;
    for (const QString& f : m_files)
        out.push_back(QFile::encodeName(f).toStdString());
    return out;
}

int FileChoice::workers(std::size_t bytesPerFile) const
{
    return sift::boundedWorkerCount(0, std::size_t(m_files.size()), bytesPerFile);
}

QString colourPicturesFilter()
{
    return QStringLiteral("Точечный рисунок (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg|Файлы изображений (*.bmp, "
                          "*.jpg)|*.bmp;*.jpg");
}

} // namespace siftlab
