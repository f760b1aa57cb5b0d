#include "startup.h"

#include "main_window.h"
#include "splash_window.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"

#include "desktop/app_icon.h"
#include "desktop/qt_russian.h"

#include "imaging/picture.h"
#include "settings/settings_store.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <charconv>
#include <cstdint>
#include <optional>

// Q_INIT_RESOURCE names the resource's init function in the enclosing namespace: called from the
// global one.
static void initIconResource()
{
    Q_INIT_RESOURCE(siftlab_icon); // the resource lives in a static library
}

namespace siftlab {

void reportSettingsProblem()
{
    const std::string problem = widgets::FormStorage::settingsStore().problem();
    if (!problem.empty())
        widgets::Messages::error(widgets::kAppCaption, QString::fromStdString(problem));
}

void applyPixelCap()
{
    // "MaxPixels" in section "main" raises (or lowers) the largest picture the program opens; it is
    // read only, never written, so a file without it keeps the default.
    const std::optional<std::string> text = widgets::FormStorage::settingsStore().readValue("main", "MaxPixels");
    std::uint64_t pixels = 0;
    if (text) {
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), pixels);
        if (error != std::errc() || end != text->data() + text->size())
            pixels = 0;
    }
    sift::setMaxPicturePixels(pixels);
}

std::unique_ptr<MainWindow> startSiftlab(const QStringList& files)
{
    QCoreApplication::setApplicationName(QStringLiteral("Ситоскопия"));
    installQtRussianTranslation();
    // Every window without an icon of its own (dialogs, the main window) shows the program's.
    initIconResource();
    QApplication::setWindowIcon(svgApplicationIcon(QStringLiteral(":/icons/siftlab.svg")));
    auto main = std::make_unique<MainWindow>();

    const QString logo = main->storage().readStoredValue(QStringLiteral("ShowLogoScreen"));
    QPointer<SplashWindow> splash;
    if (sift::parseIniBool(logo.toStdString()).value_or(false))
        splash = SplashWindow::showSplash();

    main->createStandingWindows();
    main->restoreSettings();
    applyPixelCap();
    main->arrangeStandingWindows();
    main->workspace().applyStoredOptions(sift::BackgroundOverride::None);
    // Without a window manager nobody maximises the window: give it the screen first.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    // The splash stays in front of the main window until its timer closes it, also where no
    // window manager keeps it on top.
    if (splash)
        splash->raise();

    // A settings file that cannot be read or is read-only is left as it is: say so once now.
    reportSettingsProblem();
    if (!files.isEmpty())
        main->openPictureFile(files.first());
    return main;
}

} // namespace siftlab
