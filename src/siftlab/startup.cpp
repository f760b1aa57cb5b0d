#include "startup.h"

#include "logo_form.h"
#include "main_form.h"

#include "settings/settings_store.h"

#include <QCoreApplication>

std::unique_ptr<TMainForm> startSiftlab(const QStringList& files)
{
    QCoreApplication::setApplicationName(QStringLiteral("Ситоскопия"));
    auto main = std::make_unique<TMainForm>();

    const QString logo = main->storage().readStoredValue(QStringLiteral("ShowLogoScreen"));
    if (sift::parseIniBool(logo.toStdString()).value_or(false))
        TLogoForm::showSplash();

    main->createStandingWindows();
    main->restoreSettings();
    main->TileForm();
    main->workspace().ApplyStoredOptions(sift::BackgroundOverride::None);
    main->showMaximized();

    if (!files.isEmpty())
        main->openPictureFile(files.first());
    return main;
}
