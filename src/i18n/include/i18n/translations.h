#pragma once

#include <QLocale>

class QCoreApplication;

namespace i18n {

// Installs Qt's own translation (qtbase: dialogs, context menus, message box buttons, the
// command-line parser) for `locale`'s languages, where Debian's qt6-translations-l10n
// provides one. Without it Qt's texts stay English.
void InstallQtTranslation(QCoreApplication& app, const QLocale& locale = QLocale());

// Qt's translation and our own (the command-line texts, written in English, translated
// into Japanese), for the language of LC_MESSAGES.
void InstallTranslations(QCoreApplication& app, const QLocale& locale = QLocale());

}  // namespace i18n
