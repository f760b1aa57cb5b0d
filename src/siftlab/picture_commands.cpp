#include "picture_commands.h"

#include "picture_view.h"
#include "picture_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/busy_cursor.h"
#include "widgets/messages.h"
#include "workspace.h"

#include "imaging/colour_commands.h"

#include <QScopeGuard>

#include <exception>
#include <optional>

namespace siftlab {

namespace PictureCommands {

namespace {

// Runs a command on the source picture on the document's worker thread, as the analyses run, so that
// a large picture does not freeze the windows; a failed conversion to 24 bits is reported. The picture
// changes in place (or is replaced by a converted one) meanwhile, so its window paints a copy taken
// before the command until the command is done. Returns the outcome, or nothing when the command threw.
template <class F> std::optional<sift::AdjustResult> onSource(Workspace& ws, F command)
{
    PictureWindow* source = ws.sourceWindow;
    widgets::BusyCursor busy;
    source->pictureControl()->freeze();
    const auto shown = qScopeGuard([source] { source->pictureControl()->thaw(); });
    try {
        StatusProgress status(ws.host(), false);
        return ws.runner().run(
            status, [&](sift::Progress&) { return command(source->picture()); }, false);
    } catch (const std::exception& e) {
        widgets::Messages::error(widgets::kAppCaption, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// What autocontrast and equalization share: the depth message, the repaint, the refresh after a
// conversion.
template <class F> void stretch(Workspace& ws, F command)
{
    if (ws.sourceWindow->pictureEmpty())
        return;
    const auto result = onSource(ws, command);
    if (!result)
        return;
    if (result->outcome == sift::AdjustOutcome::NotColour) {
        widgets::Messages::info(
            QString::fromUtf8(sift::kAutocontrastCaption), QString::fromUtf8(sift::kNotColourMessage));
        return;
    }
    ws.sourceWindow->pictureChanged();
    if (result->converted) {
        ws.refreshImageHints();
        ws.host().showMemoryStatus();
    }
}

} // namespace

void invert(Workspace& ws)
{
    if (ws.sourceWindow->pictureEmpty())
        return;
    const auto result = onSource(ws, [](sift::Picture& p) { return sift::invertPicture(p); });
    if (!result || result->outcome != sift::AdjustOutcome::Done)
        return;
    ws.sourceWindow->pictureChanged();
    ws.applyStoredOptions(sift::BackgroundOverride::Opposite);
    ws.refreshImageHints();
    ws.host().showMemoryStatus();
}

void autocontrast(Workspace& ws)
{
    stretch(ws, [](sift::Picture& p) { return sift::autocontrast(p); });
}

void equalize(Workspace& ws)
{
    stretch(ws, [](sift::Picture& p) { return sift::equalize(p); });
}

void levelBackground(Workspace& ws)
{
    const auto result = onSource(ws, [](sift::Picture& p) { return sift::levelBackground(p); });
    if (result && result->outcome == sift::AdjustOutcome::Done)
        ws.sourceWindow->pictureChanged();
}

} // namespace PictureCommands

} // namespace siftlab
