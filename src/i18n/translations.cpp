/*
 * Loads a catalog for the locale from a folder and installs it in the application; one that fails
 * to load is deleted without an error.
 */
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace i18n {

namespace {

void Install(QCoreApplication& app, const QLocale& locale, const QString& catalog, const QString& folder) {
    auto* translator = new QTranslator(&app);
    if (translator->load(locale, catalog, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace

void InstallQtTranslation(QCoreApplication& app, const QLocale& locale) {
    Install(app, locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void InstallTranslations(QCoreApplication& app, const QLocale& locale) {
    // Qt searches the translator installed last first, so our own texts win where both catalogs
    // hold one.
    InstallQtTranslation(app, locale);
    Install(app, locale, QStringLiteral("mazeko"), QStringLiteral(":/i18n"));
}

}  // namespace i18n
