// The commands of the main window that open the particle-analysis tool windows of one picture
// (binarization, flour analysis, contours) and the display options dialog. Each handler checks
// what the command needs (the guards with their message boxes), prepares the source picture,
// shows its window modally and destroys it afterwards.

#include "main_form.h"

#include "form1bit.h"
#include "gf_form.h"
#include "grid_form.h"
#include "k1_form.h"
#include "k2_form.h"
#include "messages.h"
#include "option_form.h"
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
        // The result of an earlier binarization: binarize the picture as it was loaded.
        m_ws.ReloadSourceImage();
        if (source->pictureEmpty())
            return; // the file could not be read again (the loader said why)
    }
    const bool converted = source->EnsureTrueColour();
    int result = QDialog::Rejected;
    {
        TForm1Bit window(*this, this);
        result = window.exec();
    }
    if (result == QDialog::Rejected && converted)
        m_ws.ReloadSourceImage();
    bringToFront(source);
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
    int result = QDialog::Rejected;
    {
        TGFForm window(*this, this);
        result = window.exec();
    }
    if (result == QDialog::Accepted)
        bringToFront(m_ws.ResultsWindow);
    setZoomAfterAnalysis();
}

void TMainForm::NContClick()
{
    TPicForm* source = m_ws.SourceWindow;
    if (source->pictureEmpty()) {
        Messages::info(kAppCaption, QStringLiteral("Нет изображения для определения контуров."));
        return;
    }
    bool converted = false;
    int result = QDialog::Rejected;
    if (source->picture().format() == sift::PixelFormat::Bit1) {
        TK1Form window(*this, this);
        result = window.exec();
    } else {
        converted = source->EnsureTrueColour();
        TK2Form window(*this, this);
        result = window.exec();
    }
    if (result == QDialog::Accepted)
        bringToFront(m_ws.NumberWindow);
    if (converted)
        m_ws.ReloadSourceImage();
    setZoomAfterAnalysis();
}

void TMainForm::NIzOptClick()
{
    TOptionForm window(m_ws, this);
    if (window.exec() == QDialog::Accepted)
        m_ws.RefreshImageHints(); // the source window's hint names the background
}
