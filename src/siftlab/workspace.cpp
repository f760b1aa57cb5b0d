#include "workspace.h"

#include "main_window.h"
#include "picture_window.h"
#include "results_window.h"
#include "widgets/busy_cursor.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"

#include "imaging/background.h"
#include "shell/image_view.h"
#include "settings/settings_store.h"

namespace siftlab {

Workspace::Workspace(MainWindow& main)
    : m_main(main)
{
}

void Workspace::setSourceImageInfo(int32_t width, int32_t height, sift::PixelFormat format, const QString& fileName)
{
    ImageWidth = width;
    ImageHeight = height;
    LoadedPixelFormat = format;
    SourceFileName = fileName;
}

void Workspace::clearImageWindows(bool source, bool length, bool number)
{
    if (number && !numberWindow->pictureEmpty())
        numberWindow->clearPicture();
    if (length && !lengthWindow->pictureEmpty())
        lengthWindow->clearPicture();
    if (source && !sourceWindow->pictureEmpty())
        sourceWindow->clearPicture();
}

void Workspace::clearResults()
{
    resultsWindow->resetTable();
    clearLabelPositions();
    resultsWindow->autoSizeColumns();
}

void Workspace::clearLabelPositions()
{
    LabelX.clear();
    LabelY.clear();
    ResultsPresent = false;
}

void Workspace::detectBackground()
{
    const sift::BackgroundCounts counts = sift::detectBackground(sourceWindow->picture(), ImageWidth, ImageHeight);
    sourceWindow->pictureChanged();
    DetectedBackgroundIsBlack = counts.isBlack();
    applyStoredOptions(DetectedBackgroundIsBlack ? sift::BackgroundOverride::Dark : sift::BackgroundOverride::Light);
}

void Workspace::reloadSourceImage()
{
    if (sourceWindow->pictureEmpty())
        return;
    widgets::BusyCursor busy;
    if (ScanInMemory) {
        if (ScannedBitmap && !ScannedBitmap->empty())
            sourceWindow->setPicture(*ScannedBitmap);
        BackgroundIsBlack = DetectedBackgroundIsBlack;
        refreshImageHints();
        return;
    }
    sourceWindow->setPicture(sift::Picture());
    try {
        m_main.loadIntoSourcePicture(SourceFileName);
    } catch (const std::exception& e) {
        widgets::Messages::error(widgets::kAppCaption, QString::fromUtf8(e.what()));
    }
    BackgroundIsBlack = DetectedBackgroundIsBlack;
    refreshImageHints();
    m_main.showMemoryStatus();
}

void Workspace::applyStoredOptions(sift::BackgroundOverride override)
{
    const sift::AppliedDisplayOptions applied
        = sift::applyStoredDisplayOptions(widgets::FormStorage::settingsStore(), override);
    DarkFillColour = applied.options.darkFillColour;
    LightFillColour = applied.options.lightFillColour;
    LineColour = applied.options.lineColour;
    TextColour = applied.options.textColour;
    TransparentText = applied.options.transparentText;
    BackgroundIsBlack = applied.options.backgroundIsBlack;
    if (!applied.writeError.empty())
        widgets::Messages::error(widgets::kAppCaption, QString::fromStdString(applied.writeError));
}

std::array<uint8_t, 3> Workspace::colourToPixelBytes(sift::Colour colour)
{
    return sift::colourToPixelBytes(colour);
}

void Workspace::refreshImageHints()
{
    const sift::Picture& source = sourceWindow->picture();
    sourceWindow->setHint(QString::fromStdString(sift::sourceImageHint(
        source.width(), source.height(), source.format(), BackgroundIsBlack, SourceFileName.toStdString())));
    for (PictureWindow* window : { lengthWindow, numberWindow }) {
        const sift::Picture& p = window->picture();
        window->setHint(QString::fromStdString(sift::drawingImageHint(p.width(), p.height(), p.format(), p.empty())));
    }
}

} // namespace siftlab
