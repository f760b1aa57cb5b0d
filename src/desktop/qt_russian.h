#pragma once

// Qt's own Russian texts for the standard dialogs and buttons (file dialogs, "Да"/"Нет"/"Отмена",
// the question before a file is replaced), whatever the system locale: the programs speak Russian
// only, so an English button in a Russian box would be the odd one out.

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

/// Installs qtbase_ru.qm from Qt's translations folder into the application, once. False when
/// the file is not there (Debian: package qt6-translations-l10n); the programs then run with
/// Qt's English standard texts.
inline bool installQtRussianTranslation()
{
    static bool installed = false;
    if (installed)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = true;
    return true;
}
