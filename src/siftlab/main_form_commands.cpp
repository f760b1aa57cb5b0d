// The commands of the main window whose work is done by tool windows and dialogs. Each handler
// checks what the command needs (the guards with their message boxes); where the tool window is
// not part of the program yet, the handler ends after the guards.

#include "main_form.h"

#include "grain_analysis_window.h"
#include "grid_form.h"
#include "groats_analysis_window.h"
#include "logo_form.h"
#include "messages.h"
#include "pic_form.h"

#include <QMdiArea>

namespace {

bool isColourDepth(sift::PixelFormat f)
{
    return f == sift::PixelFormat::Bit24 || f == sift::PixelFormat::Bit4 || f == sift::PixelFormat::Bit8;
}

} // namespace

void TMainForm::setZoomAfterAnalysis()
{
    m_ws.LengthWindow->setZoom(100);
    m_ws.SourceWindow->setZoom(100);
    m_ws.NumberWindow->setZoom(100);
}

// A 4- or 8-bit source picture is converted to 24 bits for the window and read again from its file
// afterwards, whatever the result; after OK the results table comes to the front.
template <typename Window> void TMainForm::runColourAnalysisWindow()
{
    const bool converted = m_ws.SourceWindow->EnsureTrueColour();
    int result = QDialog::Rejected;
    {
        Window window(*this, this);
        result = window.exec();
    }
    if (result == QDialog::Accepted)
        bringToFront(m_ws.ResultsWindow);
    if (converted)
        m_ws.ReloadSourceImage();
    setZoomAfterAnalysis();
}

void TMainForm::NGrGrainClick()
{
    TPicForm* source = m_ws.SourceWindow;
    if (source->pictureEmpty()) {
        Messages::info(kAppCaption, QStringLiteral("Нет изображения для ситоскопии зерна."));
        return;
    }
    if (!isColourDepth(source->picture().format())) {
        Messages::info(QStringLiteral("Ситоскопия зерна"), QStringLiteral("Изображение должно быть цветное."));
        return;
    }
    runColourAnalysisWindow<GrainAnalysisWindow>();
}

void TMainForm::NNedodirClick()
{
    TPicForm* source = m_ws.SourceWindow;
    if (source->pictureEmpty()) {
        Messages::info(kAppCaption, QStringLiteral("Нет изображения для ситоскопии крупы."));
        return;
    }
    if (!isColourDepth(source->picture().format())) {
        Messages::info(QStringLiteral("Ситоскопия крупы"), QStringLiteral("Изображение должно быть цветное."));
        return;
    }
    runColourAnalysisWindow<GroatsAnalysisWindow>();
}

void TMainForm::NGrFlourNFClick()
{
    // The flour batch window is not part of the program yet.
}

void TMainForm::NGrGrNFClick()
{
    // The grain batch window is not part of the program yet.
}

void TMainForm::NNedodirNFClick()
{
    // The groats batch window is not part of the program yet.
}

void TMainForm::NObolClick()
{
    // The bran evaluation window is not part of the program yet.
}

void TMainForm::NAlbumClick()
{
    // The image album window is not part of the program yet.
}

void TMainForm::NScanClick()
{
    // Scanning is not part of the program yet (the command stays disabled).
}

void TMainForm::NSelectClick()
{
    // Choosing the scanner is not part of the program yet (the command stays disabled).
}

void TMainForm::N7Click()
{
    // The scan options window is not part of the program yet (the command stays disabled).
}

void TMainForm::NExitClick()
{
    close();
}

void TMainForm::NCascadeClick()
{
    m_mdi->cascadeSubWindows();
}

void TMainForm::NTileClick()
{
    TileForm();
}

void TMainForm::NAboutClick()
{
    TLogoForm::showAbout(this);
    ShowMemoryStatus();
}
