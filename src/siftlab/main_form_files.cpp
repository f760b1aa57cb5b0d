// The picture file commands of the main window: Open, Save as (picture branch), Restore, Close.

#include "main_form.h"

#include "busy_cursor.h"
#include "grid_form.h"
#include "jpg_form.h"
#include "messages.h"
#include "pic_form.h"
#include "picture_dialog.h"
#include "results_table_model.h"

#include "base/image_error.h"
#include "imaging/picture_io.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

// Converts a Qt file name to the local 8-bit file-name encoding with QFile::encodeName, so the
// sift picture functions, which take a std::string, get a path the operating system can open.
std::string nativePath(const QString& fileName)
{
    return QFile::encodeName(fileName).toStdString();
}

} // namespace

// Exceptions from sift::loadPicture are not caught here; both callers, openPictureFile and
// rereadAfterSaving, catch std::exception and show its text. Once loaded, the picture is moved
// into the source window, replacing what it showed.
void TMainForm::LoadIntoSourcePicture(const QString& fileName)
{
    sift::Picture loaded = sift::loadPicture(nativePath(fileName));
    // A picture the windows cannot hold as it is gets drawn into a 24-bit bitmap instead.
    if (loaded.bitsPerPixel() == 0)
        loaded = loaded.toBit24();
    m_ws.SourceWindow->setPicture(std::move(loaded));
}

void TMainForm::NOpenClick()
{
    if (!m_openDialog->execute())
        return;
    openPictureFile(m_openDialog->fileName());
}

// An open picture is closed first through NCloseClick, which also clears the results and any
// scanned bitmap. The error text is only collected inside the block so that the BusyCursor is
// released before a message box appears. Returns true only when the picture loaded, and only then
// brings the source window to the front.
bool TMainForm::openPictureFile(const QString& fileName)
{
    if (!m_ws.SourceWindow->pictureEmpty())
        NCloseClick();
    QString error;
    {
        BusyCursor busy;
        m_panels[3]->setText(QStringLiteral(" Анализ формата файла..."));
        // Lets the status text be painted before loading blocks the event loop; without it the
        // panel would stay blank until the load ends.
        QCoreApplication::processEvents();
        try {
            LoadIntoSourcePicture(fileName);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            m_panels[3]->clear();
        } else {
            const sift::Picture& picture = m_ws.SourceWindow->picture();
            // This runs only after the picture is already in the source window, so size, format
            // and the absolute path come from what was actually loaded, which may have been
            // converted to 24 bits.
            m_ws.SetSourceImageInfo(
                picture.width(), picture.height(), picture.format(), QFileInfo(fileName).absoluteFilePath());
            m_ws.DetectBackground();
            m_ws.RefreshImageHints();
            m_ws.SourceWindow->setZoom(100);
            m_ws.SourceWindow->setWindowTitle(QFileInfo(fileName).fileName());
            ShowMemoryStatus();
            m_panels[3]->clear();
        }
    }
    if (!error.isEmpty()) {
        // The busy cursor and the status text are gone before the error shows.
        Messages::error(kAppCaption, error);
        return false;
    }
    bringToFront(m_ws.SourceWindow);
    return true;
}

// Restore does nothing when the source window holds no picture.
void TMainForm::N4Click()
{
    if (!m_ws.SourceWindow->pictureEmpty())
        m_ws.ReloadSourceImage();
}

void TMainForm::NCloseClick()
{
    // An empty first cell is taken to mean an empty results table; when that holds, all three
    // image windows are empty and no scan is held, there is nothing to close and the busy cursor
    // is skipped.
    const bool tableEmpty = m_ws.ResultsWindow->model().table().cell(0, 0).empty();
    if (tableEmpty && m_ws.SourceWindow->pictureEmpty() && m_ws.LengthWindow->pictureEmpty()
        && m_ws.NumberWindow->pictureEmpty() && !m_ws.ScanInMemory)
        return;
    BusyCursor busy;
    m_ws.ClearImageWindows(true, true, true);
    m_ws.ClearResults();
    // Zero size, the Custom format and an empty path mark that no source image is described.
    m_ws.SetSourceImageInfo(0, 0, sift::PixelFormat::Custom, QString());
    if (m_ws.ScanInMemory) {
        m_ws.ScanInMemory = false;
        m_ws.ScannedBitmap.reset();
    }
    m_ws.SourceWindow->setWindowTitle(QStringLiteral("Исходное изображение"));
    m_ws.RefreshImageHints();
    ShowMemoryStatus();
}

// The command depends on the type of the active document: a picture window saves its image and the
// results grid saves the table. With any other active window, or none, nothing happens.
void TMainForm::NSaveClick()
{
    QMdiSubWindow* active = activeDocument();
    if (auto* window = qobject_cast<TPicForm*>(active)) {
        saveActivePicture(window);
        return;
    }
    if (qobject_cast<TGridForm*>(active)) {
        saveResults();
        return;
    }
}

void TMainForm::saveActivePicture(TPicForm* window)
{
    if (window->pictureEmpty()) {
        Messages::info(kAppCaption, QStringLiteral("Нет изображения!"));
        return;
    }
    if (!m_saveDialog->execute())
        return;
    const QString fileName = m_saveDialog->fileName();
    const bool isSource = window == m_ws.SourceWindow;

    // Filter index 2 takes the JPEG branch; every other index writes a BMP file.
    if (m_saveDialog->filterIndex() == 2) {
        int ratio = 0;
        bool accepted = false;
        {
            // The dialog is destroyed at the end of this block, which writes section "jpg".
            TJpgForm dialog(m_ws, this);
            accepted = dialog.exec() == QDialog::Accepted;
            // The ratio is read before the dialog's scope ends and it is destroyed.
            ratio = dialog.ratio();
        }
        if (!accepted)
            return;
        bool written = true;
        {
            BusyCursor busy;
            try {
                // The dialog's ratio becomes JPEG quality as 100 - ratio; for example, a ratio of
                // 25 saves at quality 75. The exception text is discarded and a fixed message is
                // shown instead.
                sift::saveJpeg(window->picture(), nativePath(fileName), 100 - ratio);
            } catch (const std::exception&) {
                written = false;
            }
        }
        if (!written) {
            Messages::info(kAppCaption, QStringLiteral("Файл не может быть сохранён в формате Jpeg."));
            return;
        }
        // After the source picture is saved, it is read back from the new file, so the window
        // shows what was written (for example JPEG losses) and the image info points to that file.
        if (isSource && !window->pictureEmpty())
            rereadAfterSaving(fileName);
        return;
    }

    QString error;
    {
        BusyCursor busy;
        try {
            sift::saveBmp(window->picture(), nativePath(fileName));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        Messages::error(kAppCaption, error);
        return;
    }
    if (isSource && !window->pictureEmpty())
        rereadAfterSaving(fileName);
}

// Unlike openPictureFile, this neither closes the current picture first nor detects the background
// or resets the zoom; it only refreshes the info, hints and title for the file just written.
void TMainForm::rereadAfterSaving(const QString& fileName)
{
    QString error;
    {
        BusyCursor busy;
        try {
            LoadIntoSourcePicture(fileName);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        // The picture in memory stays; only the file could not be read back.
        Messages::error(kAppCaption, error);
        return;
    }
    const sift::Picture& picture = m_ws.SourceWindow->picture();
    m_ws.SetSourceImageInfo(
        picture.width(), picture.height(), picture.format(), QFileInfo(fileName).absoluteFilePath());
    m_ws.RefreshImageHints();
    m_ws.SourceWindow->setWindowTitle(QFileInfo(fileName).fileName());
}
