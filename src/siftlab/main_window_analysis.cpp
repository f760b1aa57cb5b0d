// The commands of the main window that open the analysis windows: binarization, contours, the
// flour, grain and groats analyses of one picture, the batch analyses of several files, the bran
// evaluation and the album. Each handler checks what the command needs (the guards with their
// message boxes), prepares the source picture, shows its window modally and destroys it afterwards.

#include "main_window.h"

#include "album_window.h"
#include "batch_flour_window.h"
#include "batch_grain_window.h"
#include "batch_groats_window.h"
#include "binarization_window.h"
#include "binary_contours_window.h"
#include "bran_window.h"
#include "colour_contours_window.h"
#include "flour_analysis_window.h"
#include "grain_analysis_window.h"
#include "groats_analysis_window.h"
#include "picture_window.h"
#include "results_window.h"
#include "widgets/messages.h"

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

} // namespace siftlab
