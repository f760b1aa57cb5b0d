// The picture file commands of the main window: Open, Save as (picture branch), Restore, Close.

#include "main_window.h"

#include "jpeg_quality_window.h"
#include "picture_dialog.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "widgets/busy_cursor.h"
#include "widgets/messages.h"

#include "base/image_error.h"
#include "imaging/picture_io.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace siftlab {

namespace {

// QFile::encodeName turns the name into the platform's local 8-bit file-name encoding, so the sift
// loaders and writers get a std::string path they can open.
std::string nativePath(const QString& fileName)
{
    return QFile::encodeName(fileName).toStdString();
}

} // namespace

// The load runs through the workspace runner with a NullProgress, so nothing shows on the status
// bar. Any exception from sift::loadPicture passes out to the caller (openPictureFile and
// rereadAfterSaving catch it). Because setPicture comes after the run, a failed load leaves the
// source window as it was.
void MainWindow::loadIntoSourcePicture(const QString& fileName)
{
    const std::string path = nativePath(fileName);
    sift::NullProgress display;
    sift::Picture loaded = m_ws.runner().run(
        display,
        [&path](sift::Progress&) {
            sift::Picture picture = sift::loadPicture(path);
            // A picture the windows cannot hold as it is gets drawn into a 24-bit bitmap instead.
            if (picture.bitsPerPixel() == 0)
                picture = picture.toBit24();
            return picture;
        },
        false);
    m_ws.sourceWindow->setPicture(std::move(loaded));
}

void MainWindow::openPicture()
{
    if (!m_openDialog->execute())
        return;
    openPictureFile(m_openDialog->fileName());
}

// An open picture is closed before loading, so a file that cannot be read leaves the windows empty
// and the results cleared, not the old picture.
bool MainWindow::openPictureFile(const QString& fileName)
{
    if (!m_ws.sourceWindow->pictureEmpty())
        closePicture();
    QString error;
    {
        widgets::BusyCursor busy;
        // The status text is cleared on both the failure and the success branch.
        m_panels[3]->setText(QStringLiteral(" Анализ формата файла..."));
        try {
            loadIntoSourcePicture(fileName);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            m_panels[3]->clear();
        } else {
            const sift::Picture& picture = m_ws.sourceWindow->picture();
            // Size and format are taken from the picture as the source window holds it, after any
            // 24-bit conversion done by the loader lambda.
            m_ws.setSourceImageInfo(
                picture.width(), picture.height(), picture.format(), QFileInfo(fileName).absoluteFilePath());
            // The background is detected before the hints are refreshed, because the source
            // window's hint names the background.
            m_ws.detectBackground();
            m_ws.refreshImageHints();
            m_ws.sourceWindow->setZoom(100);
            m_ws.sourceWindow->setWindowTitle(QFileInfo(fileName).fileName());
            showMemoryStatus();
            m_panels[3]->clear();
        }
    }
    if (!error.isEmpty()) {
        // The busy cursor and the status text are gone before the error shows.
        widgets::Messages::error(widgets::kAppCaption, error);
        return false;
    }
    bringToFront(m_ws.sourceWindow);
    return true;
}

void MainWindow::restorePicture()
{
    if (!m_ws.sourceWindow->pictureEmpty())
        m_ws.reloadSourceImage();
}

void MainWindow::closePicture()
{
    // The table counts as empty when its first cell is empty. When nothing is loaded, measured or
    // scanned, the method returns early with no busy cursor and no memory refresh.
    const bool tableEmpty = m_ws.resultsWindow->model().table().cell(0, 0).empty();
    if (tableEmpty && m_ws.sourceWindow->pictureEmpty() && m_ws.lengthWindow->pictureEmpty()
        && m_ws.numberWindow->pictureEmpty() && !m_ws.ScanInMemory)
        return;
    widgets::BusyCursor busy;
    m_ws.clearImageWindows(true, true, true);
    m_ws.clearResults();
    // A zero size, a Custom format and an empty path together mark "no source picture" in the
    // workspace.
    m_ws.setSourceImageInfo(0, 0, sift::PixelFormat::Custom, QString());
    // A scanned picture held only in memory is dropped as well, so a later close finds nothing
    // left to clear.
    if (m_ws.ScanInMemory) {
        m_ws.ScanInMemory = false;
        m_ws.ScannedBitmap.reset();
    }
    m_ws.sourceWindow->setWindowTitle(QStringLiteral("Исходное изображение"));
    m_ws.refreshImageHints();
    showMemoryStatus();
}

void MainWindow::saveAs()
{
    QMdiSubWindow* active = activeDocument();
    // Picture windows save the picture and the results window saves the table. Any other active
    // window, or none, makes the command do nothing.
    if (auto* window = qobject_cast<PictureWindow*>(active)) {
        saveActivePicture(window);
        return;
    }
    if (qobject_cast<ResultsWindow*>(active)) {
        saveResults();
        return;
    }
}

void MainWindow::saveActivePicture(PictureWindow* window)
{
    if (window->pictureEmpty()) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Нет изображения!"));
        return;
    }
    if (!m_saveDialog->execute())
        return;
    const QString fileName = m_saveDialog->fileName();
    const bool isSource = window == m_ws.sourceWindow;

    // Filter index 2 leads to the JPEG writer; every other index writes BMP.
    if (m_saveDialog->filterIndex() == 2) {
        int ratio = 0;
        bool accepted = false;
        {
            // The dialog is destroyed at the end of this block, which writes section "jpg".
            JpegQualityWindow dialog(m_ws, this);
            accepted = dialog.exec() == QDialog::Accepted;
            ratio = dialog.ratio();
        }
        if (!accepted)
            return;
        bool written = true;
        {
            widgets::BusyCursor busy;
            try {
                const sift::Picture& picture = window->picture();
                const std::string path = nativePath(fileName);
                sift::NullProgress display;
                m_ws.runner().run(
                    display, [&](sift::Progress&) { sift::saveJpeg(picture, path, 100 - ratio); }, false);
            } catch (const std::exception&) {
                written = false;
            }
        }
        if (!written) {
            widgets::Messages::info(
                widgets::kAppCaption, QStringLiteral("Файл не может быть сохранён в формате Jpeg."));
            return;
        }
        // Only the source window is read back, so its info and title follow the file just written.
        if (isSource && !window->pictureEmpty())
            rereadAfterSaving(fileName);
        return;
    }

    QString error;
    {
        widgets::BusyCursor busy;
        try {
            const sift::Picture& picture = window->picture();
            const std::string path = nativePath(fileName);
            sift::NullProgress display;
            m_ws.runner().run(
                display, [&](sift::Progress&) { sift::saveBmp(picture, path); }, false);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        widgets::Messages::error(widgets::kAppCaption, error);
        return;
    }
    if (isSource && !window->pictureEmpty())
        rereadAfterSaving(fileName);
}

// Reloads the saved file so the source window holds what is on disk (JPEG output is lossy). Unlike
// openPictureFile, it does not detect the background again or reset the zoom.
void MainWindow::rereadAfterSaving(const QString& fileName)
{
    QString error;
    {
        widgets::BusyCursor busy;
        try {
            loadIntoSourcePicture(fileName);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        // The picture in memory stays; only the file could not be read back.
        widgets::Messages::error(widgets::kAppCaption, error);
        return;
    }
    const sift::Picture& picture = m_ws.sourceWindow->picture();
    m_ws.setSourceImageInfo(
        picture.width(), picture.height(), picture.format(), QFileInfo(fileName).absoluteFilePath());
    m_ws.refreshImageHints();
    m_ws.sourceWindow->setWindowTitle(QFileInfo(fileName).fileName());
}

} // namespace siftlab
