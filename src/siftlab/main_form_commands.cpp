// The commands of the main window whose work is done by tool windows and dialogs. Each handler
// checks what the command needs (the guards with their message boxes); the tool windows
// themselves are not part of the program yet, so after the guards these handlers end.

#include "main_form.h"

#include "grid_form.h"
#include "logo_form.h"
#include "messages.h"
#include "pic_form.h"
#include "scanner_commands.h"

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
    // The grain analysis window is not part of the program yet.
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
    // The groats analysis window is not part of the program yet.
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
    m_scanner->scan();
}

void TMainForm::NSelectClick()
{
    m_scanner->selectSource();
}

void TMainForm::N7Click()
{
    m_scanner->showOptions();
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
