/*
 * Carries out the commands that need both the document's data and its standing windows: clearing
 * image windows and results, detecting the background of a fresh source picture, reloading the
 * source, and keeping the image hints current. Display options come from the settings store
 * through applyStoredOptions, which detectBackground calls with the detected background.
 * reloadSourceImage restores the remembered detection instead of detecting again. The window
 * pointers are set by the owner and dereferenced here without checks, so they must be set before
 * any of these methods run.
 */
#include "workspace.h"

#include "picture_window.h"
#include "results_window.h"
#include "tool_host.h"
#include "widgets/busy_cursor.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"

#include "imaging/background.h"
#include "settings/settings_store.h"
#include "shell/image_view.h"

namespace siftlab {

Workspace::Workspace(ToolHost& host)
    : m_host(host)
{
}

void Workspace::clearImageWindows(bool source, bool length, bool number)
{
    // A window is cleared only when it holds a picture.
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

void Workspace::detectBackground()
{
    const sift::BackgroundCounts counts = sift::detectBackground(sourceWindow->picture(), ImageWidth, ImageHeight);
    // The window is notified after detection, because detection may turn a 4- or 8-bit picture
    // into 24 bits.
    sourceWindow->pictureChanged();
    DetectedBackgroundIsBlack = counts.isBlack();
    applyStoredOptions(DetectedBackgroundIsBlack ? sift::BackgroundOverride::Dark : sift::BackgroundOverride::Light);
}

void Workspace::reloadSourceImage()
{
    if (sourceWindow->pictureEmpty())
        return;
    widgets::BusyCursor busy;
    // A scanned picture has no file, so the copy kept in ScannedBitmap is shown again; an absent
    // or empty copy leaves the window as it is.
    if (ScanInMemory) {
        if (ScannedBitmap && !ScannedBitmap->empty())
            sourceWindow->setPicture(*ScannedBitmap);
        Display.backgroundIsBlack = DetectedBackgroundIsBlack;
        refreshImageHints();
        return;
    }
    // The window is emptied before loading, so a failed load leaves it empty. The error is shown
    // in a message rather than passed on, and the hints and memory status are still refreshed.
    sourceWindow->setPicture(sift::Picture());
    try {
        m_host.loadIntoSourcePicture(SourceFileName);
    } catch (const std::exception& e) {
        widgets::Messages::error(widgets::kAppCaption, QString::fromUtf8(e.what()));
    }
    Display.backgroundIsBlack = DetectedBackgroundIsBlack;
    refreshImageHints();
    m_host.showMemoryStatus();
}

void Workspace::applyStoredOptions(sift::BackgroundOverride override)
{
    const sift::AppliedDisplayOptions applied
        = sift::applyStoredDisplayOptions(widgets::FormStorage::settingsStore(), override);
    Display = applied.options;
    // A failed write of the section is reported, but the loaded options are still used.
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
        source.width(), source.height(), source.format(), Display.backgroundIsBlack, SourceFileName.toStdString())));
    // Only the source hint carries the background and the file name; the two drawing windows
    // report their size, format and emptiness.
    for (PictureWindow* window : { lengthWindow, numberWindow }) {
        const sift::Picture& p = window->picture();
        window->setHint(QString::fromStdString(sift::drawingImageHint(p.width(), p.height(), p.format(), p.empty())));
    }
}

} // namespace siftlab
