#include "startup.h"

#include "main_window.h"
#include "splash_window.h"

#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace siftlab {

std::unique_ptr<MainWindow> startSiftlab(const QStringList& files)
{
    QCoreApplication::setApplicationName(QStringLiteral("Ситоскопия"));
    auto main = std::make_unique<MainWindow>();

    const QString logo = main->storage().readStoredValue(QStringLiteral("ShowLogoScreen"));
    QPointer<SplashWindow> splash;
    if (sift::parseIniBool(logo.toStdString()).value_or(false))
        splash = SplashWindow::showSplash();

    main->createStandingWindows();
    main->restoreSettings();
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

    if (!files.isEmpty())
        main->openPictureFile(files.first());
    return main;
}

} // namespace siftlab
