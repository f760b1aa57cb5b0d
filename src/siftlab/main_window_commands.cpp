// The commands of the main window that change the picture (adjustment, filter, inversion, ...),
// the display options, the scanner and the window commands. Each handler checks what the command
// needs (the guards with their message boxes).

#include "main_window.h"

#include "adjustment_window.h"
#include "display_options_window.h"
#include "filter_window.h"
#include "picture_commands.h"
#include "picture_window.h"
#include "scanner_commands.h"
#include "splash_window.h"
#include "widgets/messages.h"

#include <QMdiArea>

namespace siftlab {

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

void MainWindow::editDisplayOptions()
{
    DisplayOptionsWindow window(m_ws, this);
    if (window.exec() == QDialog::Accepted)
        m_ws.refreshImageHints(); // the source window's hint names the background
}

void MainWindow::adjustPicture()
{
    PictureWindow* source = m_ws.sourceWindow;
    if (source->pictureEmpty())
        return;
    const sift::PixelFormat f = source->picture().format();
    if (f != sift::PixelFormat::Bit4 && f != sift::PixelFormat::Bit8 && f != sift::PixelFormat::Bit24) {
        widgets::Messages::info(
            QStringLiteral("Настройка изображения"), QStringLiteral("Изображение должно быть цветное."));
        return;
    }
    AdjustmentWindow::showFor(*this);
}

void MainWindow::filterPicture()
{
    FilterWindow window(*this, this);
    window.exec();
}

void MainWindow::invertPicture()
{
    PictureCommands::invert(m_ws);
}

void MainWindow::autoContrast()
{
    PictureCommands::autocontrast(m_ws);
}

void MainWindow::equalizePicture()
{
    PictureCommands::equalize(m_ws);
}

void MainWindow::levelBackground()
{
    PictureCommands::levelBackground(m_ws);
}

void MainWindow::refreshImageHints()
{
    m_ws.refreshImageHints();
}

} // namespace siftlab
