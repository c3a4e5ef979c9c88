#include "about_box.h"
#include "app_info.h"
#include "fonts.h"
#include "main_window.h"
#include "program_icon.h"

#include "i18n/translations.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    i18n::InstallQtTranslation(app);
    QApplication::setApplicationName(QString::fromUtf8(app_info::kTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(app_info::kVersion));
    // Lets the desktop (Wayland in particular) match the window to its desktop file and icon.
    QApplication::setDesktopFileName(QString::fromLatin1(app_info::kApplicationId));
    QApplication::setWindowIcon(ProgramIcon());
    app.setProperty("description", QString::fromUtf8(app_info::kDescription));
    RegisterFontSubstitutes();

    TForm1 form;
    TAboutBox aboutBox(&form);
    form.show();
    return app.exec();
}
