// The commands of the main window whose work is done by tool windows and dialogs. Each handler
// checks what the command needs (the guards with their message boxes); the tool windows
// themselves are not part of the program yet, so after the guards these handlers end.

#include "main_window.h"

#include "picture_window.h"
#include "results_window.h"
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
    // The grain analysis window is not part of the program yet.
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
    // The groats analysis window is not part of the program yet.
}

void MainWindow::analyseFlourFiles()
{
    // The flour batch window is not part of the program yet.
}

void MainWindow::analyseGrainFiles()
{
    // The grain batch window is not part of the program yet.
}

void MainWindow::analyseGroatsFiles()
{
    // The groats batch window is not part of the program yet.
}

void MainWindow::evaluateBran()
{
    // The bran evaluation window is not part of the program yet.
}

void MainWindow::makeAlbum()
{
    // The image album window is not part of the program yet.
}

void MainWindow::scan()
{
    // Scanning is not part of the program yet (the command stays disabled).
}

void MainWindow::selectScanner()
{
    // Choosing the scanner is not part of the program yet (the command stays disabled).
}

void MainWindow::editScanOptions()
{
    // The scan options window is not part of the program yet (the command stays disabled).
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
