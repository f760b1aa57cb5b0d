// The commands of the main window that open the particle-analysis tool windows of one picture
// (binarization, flour analysis, contours) and the display options dialog. Each handler checks
// what the command needs (the guards with their message boxes) before its window opens.

#include "main_form.h"

#include "messages.h"
#include "pic_form.h"

void TMainForm::N1BitClick()
{
    TPicForm* source = m_ws.SourceWindow;
    if (source->pictureEmpty()) {
        Messages::info(kAppCaption, QStringLiteral("Нет изображения для бинаризации."));
        return;
    }
    if (source->picture().format() == sift::PixelFormat::Bit1) {
        if (m_ws.LoadedPixelFormat == sift::PixelFormat::Bit1) {
            Messages::info(QStringLiteral("Бинаризация"), QStringLiteral("Изображение бинарное!"));
            return;
        }
        // The binarization window (which first reloads an earlier binarization's result and
        // converts the picture to 24 bits) is not part of the program yet.
    }
}

void TMainForm::NGrMukaClick()
{
    TPicForm* source = m_ws.SourceWindow;
    if (source->pictureEmpty()) {
        Messages::info(kAppCaption, QStringLiteral("Нет изображения для ситоскопии муки."));
        return;
    }
    if (source->picture().format() != sift::PixelFormat::Bit1) {
        Messages::info(QStringLiteral("Ситоскопия муки"), QStringLiteral("Изображение не бинарное!"));
        return;
    }
    // The flour analysis window is not part of the program yet.
}

void TMainForm::NContClick()
{
    if (m_ws.SourceWindow->pictureEmpty()) {
        Messages::info(kAppCaption, QStringLiteral("Нет изображения для определения контуров."));
        return;
    }
    // The contour windows (binary or colour, by the picture's depth) are not part of the program yet.
}

void TMainForm::NIzOptClick()
{
    // The display options window is not part of the program yet.
}
