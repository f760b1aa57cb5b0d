// The commands of the main window that open the particle-analysis tool windows of one picture
// (binarization, flour analysis, contours) and the display options dialog. Each handler checks
// what the command needs (the guards with their message boxes), prepares the source picture,
// shows its window modally and destroys it afterwards.

#include "main_window.h"

#include "adjustment_window.h"
#include "binarization_window.h"
#include "binary_contours_window.h"
#include "colour_contours_window.h"
#include "display_options_window.h"
#include "filter_window.h"
#include "flour_analysis_window.h"
#include "picture_commands.h"
#include "picture_window.h"
#include "results_window.h"
#include "widgets/messages.h"

namespace siftlab {

void MainWindow::binarize()
{
    PictureWindow* source = m_ws.sourceWindow;
    if (source->pictureEmpty()) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Нет изображения для бинаризации."));
        return;
    }
    if (source->picture().format() == sift::PixelFormat::Bit1) {
        if (m_ws.LoadedPixelFormat == sift::PixelFormat::Bit1) {
            widgets::Messages::info(QStringLiteral("Бинаризация"), QStringLiteral("Изображение бинарное!"));
            return;
        }
        // The result of an earlier binarization: binarize the picture as it was loaded.
        m_ws.reloadSourceImage();
        if (source->pictureEmpty())
            return; // the file could not be read again (the loader said why)
    }
    const bool converted = source->ensureTrueColour();
    int result = QDialog::Rejected;
    {
        BinarizationWindow window(*this, this);
        result = window.exec();
    }
    if (result == QDialog::Rejected && converted)
        m_ws.reloadSourceImage();
    bringToFront(source);
}

void MainWindow::analyseFlour()
{
    PictureWindow* source = m_ws.sourceWindow;
    if (source->pictureEmpty()) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Нет изображения для ситоскопии муки."));
        return;
    }
    if (source->picture().format() != sift::PixelFormat::Bit1) {
        widgets::Messages::info(QStringLiteral("Ситоскопия муки"), QStringLiteral("Изображение не бинарное!"));
        return;
    }
    int result = QDialog::Rejected;
    {
        FlourAnalysisWindow window(*this, this);
        result = window.exec();
    }
    if (result == QDialog::Accepted)
        bringToFront(m_ws.resultsWindow);
    setZoomAfterAnalysis();
}

void MainWindow::extractContours()
{
    PictureWindow* source = m_ws.sourceWindow;
    if (source->pictureEmpty()) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Нет изображения для определения контуров."));
        return;
    }
    bool converted = false;
    int result = QDialog::Rejected;
    if (source->picture().format() == sift::PixelFormat::Bit1) {
        BinaryContoursWindow window(*this, this);
        result = window.exec();
    } else {
        converted = source->ensureTrueColour();
        ColourContoursWindow window(*this, this);
        result = window.exec();
    }
    if (result == QDialog::Accepted)
        bringToFront(m_ws.numberWindow);
    if (converted)
        m_ws.reloadSourceImage();
    setZoomAfterAnalysis();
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
