#include "workspace.h"

#include "busy_cursor.h"
#include "form_storage.h"
#include "grid_form.h"
#include "main_form.h"
#include "messages.h"
#include "pic_form.h"

#include "imaging/background.h"
#include "shell/image_view.h"
#include "settings/settings_store.h"

Workspace::Workspace(TMainForm& main)
    : m_main(main)
{
}

void Workspace::SetSourceImageInfo(int32_t width, int32_t height, sift::PixelFormat format, const QString& fileName)
{
    ImageWidth = width;
    ImageHeight = height;
    LoadedPixelFormat = format;
    SourceFileName = fileName;
}

void Workspace::ClearImageWindows(bool source, bool length, bool number)
{
    if (number && !NumberWindow->pictureEmpty())
        NumberWindow->clearPicture();
    if (length && !LengthWindow->pictureEmpty())
        LengthWindow->clearPicture();
    if (source && !SourceWindow->pictureEmpty())
        SourceWindow->clearPicture();
}

void Workspace::ClearResults()
{
    ResultsWindow->resetTable();
    ClearLabelPositions();
    ResultsWindow->AutoSizeGridColumns();
}

void Workspace::ClearLabelPositions()
{
    LabelX.clear();
    LabelY.clear();
    ResultsPresent = false;
}

void Workspace::DetectBackground()
{
    const sift::BackgroundCounts counts = sift::detectBackground(SourceWindow->picture(), ImageWidth, ImageHeight);
    SourceWindow->pictureChanged();
    DetectedBackgroundIsBlack = counts.isBlack();
    ApplyStoredOptions(DetectedBackgroundIsBlack ? sift::BackgroundOverride::Dark : sift::BackgroundOverride::Light);
}

void Workspace::ReloadSourceImage()
{
    if (SourceWindow->pictureEmpty())
        return;
    BusyCursor busy;
    if (ScanInMemory) {
        if (ScannedBitmap && !ScannedBitmap->empty())
            SourceWindow->setPicture(*ScannedBitmap);
        BackgroundIsBlack = DetectedBackgroundIsBlack;
        RefreshImageHints();
        return;
    }
    SourceWindow->setPicture(sift::Picture());
    try {
        m_main.LoadIntoSourcePicture(SourceFileName);
    } catch (const std::exception& e) {
        Messages::error(kAppCaption, QString::fromUtf8(e.what()));
    }
    BackgroundIsBlack = DetectedBackgroundIsBlack;
    RefreshImageHints();
    m_main.ShowMemoryStatus();
}

void Workspace::ApplyStoredOptions(sift::BackgroundOverride override)
{
    const sift::AppliedDisplayOptions applied = sift::applyStoredDisplayOptions(FormStorage::settingsStore(), override);
    DarkFillColour = applied.options.darkFillColour;
    LightFillColour = applied.options.lightFillColour;
    LineColour = applied.options.lineColour;
    TextColour = applied.options.textColour;
    TransparentText = applied.options.transparentText;
    BackgroundIsBlack = applied.options.backgroundIsBlack;
    if (!applied.writeError.empty())
        Messages::error(kAppCaption, QString::fromStdString(applied.writeError));
}

std::array<uint8_t, 3> Workspace::ColourToPixelBytes(sift::Colour colour)
{
    return sift::colourToPixelBytes(colour);
}

void Workspace::RefreshImageHints()
{
    const sift::Picture& source = SourceWindow->picture();
    SourceWindow->setHint(QString::fromStdString(sift::sourceImageHint(
        source.width(), source.height(), source.format(), BackgroundIsBlack, SourceFileName.toStdString())));
    for (TPicForm* window : { LengthWindow, NumberWindow }) {
        const sift::Picture& p = window->picture();
        window->setHint(QString::fromStdString(sift::drawingImageHint(p.width(), p.height(), p.format(), p.empty())));
    }
}
