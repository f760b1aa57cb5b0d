// The commands of the main window whose work is done by tool windows and dialogs. Each handler
// checks what the command needs (the guards with their message boxes).

#include "main_window.h"

#include "album_window.h"
#include "batch_flour_window.h"
#include "batch_groats_window.h"
#include "bran_window.h"
#include "grain_analysis_window.h"
#include "groats_analysis_window.h"
#include "picture_window.h"
#include "results_window.h"
#include "scanner_commands.h"
#include "splash_window.h"
#include "widgets/messages.h"

#include <QMdiArea>

namespace siftlab {

namespace {

bool isColourDepth(sift::PixelFormat f)
{
    return f == sift::PixelFormat::Bit24 || f == sift::PixelFormat::Bit4 || f == sift::PixelFormat::Bit8;
}

} // namespace

void MainWindow::setZoomAfterAnalysis()
{
    m_ws.lengthWindow->setZoom(100);
    m_ws.sourceWindow->setZoom(100);
    m_ws.numberWindow->setZoom(100);
}

// A 4- or 8-bit source picture is converted to 24 bits for the window and read again from its file
// afterwards, whatever the result; after OK the results table comes to the front.
template <typename Window> void MainWindow::runColourAnalysisWindow()
{
    const bool converted = m_ws.sourceWindow->ensureTrueColour();
    int result = QDialog::Rejected;
    {
        Window window(*this, this);
        result = window.exec();
    }
    if (result == QDialog::Accepted)
        bringToFront(m_ws.resultsWindow);
    if (converted)
        m_ws.reloadSourceImage();
    setZoomAfterAnalysis();
}

void MainWindow::analyseGrain()
{
    PictureWindow* source = m_ws.sourceWindow;
    if (source->pictureEmpty()) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Нет изображения для ситоскопии зерна."));
        return;
    }
    if (!isColourDepth(source->picture().format())) {
        widgets::Messages::info(QStringLiteral("Ситоскопия зерна"), QStringLiteral("Изображение должно быть цветное."));
        return;
    }
    runColourAnalysisWindow<GrainAnalysisWindow>();
}

void MainWindow::analyseGroats()
{
    PictureWindow* source = m_ws.sourceWindow;
    if (source->pictureEmpty()) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Нет изображения для ситоскопии крупы."));
        return;
    }
    if (!isColourDepth(source->picture().format())) {
        widgets::Messages::info(QStringLiteral("Ситоскопия крупы"), QStringLiteral("Изображение должно быть цветное."));
        return;
    }
    runColourAnalysisWindow<GroatsAnalysisWindow>();
}

// The batch windows: the files first, then the parameters; after OK the results table comes to the front.
template <typename Window> void MainWindow::runFilesWindow()
{
    Window window(*this, this);
    if (window.chooseFiles() && window.exec() == QDialog::Accepted)
        bringToFront(m_ws.resultsWindow);
}

void MainWindow::analyseFlourFiles()
{
    runFilesWindow<BatchFlourWindow>();
}

void MainWindow::analyseGrainFiles()
{
    runFilesWindow<BatchGrainWindow>();
}

void MainWindow::analyseGroatsFiles()
{
    runFilesWindow<BatchGroatsWindow>();
}

void MainWindow::evaluateBran()
{
    runFilesWindow<BranWindow>();
}

void MainWindow::makeAlbum()
{
    {
        AlbumWindow window(*this, this);
        if (window.chooseFiles())
            window.exec();
    }
    showMemoryStatus();
}

void MainWindow::scan()
{
    m_scanner->scan();
}

void MainWindow::selectScanner()
{
    m_scanner->selectSource();
}

void MainWindow::editScanOptions()
{
    m_scanner->showOptions();
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::cascadeWindows()
{
    m_mdi->cascadeSubWindows();
}

void MainWindow::tileWindows()
{
    arrangeStandingWindows();
}

void MainWindow::showAbout()
{
    SplashWindow::showAbout(this);
    showMemoryStatus();
}

} // namespace siftlab
