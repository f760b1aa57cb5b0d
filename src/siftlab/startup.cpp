#include "startup.h"

#include "main_window.h"
#include "splash_window.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"

#include "desktop/app_icon.h"
#include "desktop/qt_russian.h"

#include "settings/settings_store.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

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
