#include "about_box.h"
#include "app_info.h"
#include "command_line.h"
#include "fonts.h"
#include "main_window.h"
#include "program_icon.h"

#include "i18n/translations.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
    QApplication app(argc, argv);
    i18n::InstallQtTranslation(app);
    // ASCII: it names the settings folder and the X11 window class, which the desktop
    // entry's StartupWMClass matches. The window shows its own title.
    QApplication::setApplicationName(QStringLiteral("mazeko"));
    QApplication::setApplicationVersion(QString::fromLatin1(app_info::kVersion));
    // Lets the desktop (Wayland in particular) match the window to its desktop file and icon.
    QApplication::setDesktopFileName(QString::fromLatin1(app_info::kApplicationId));
    app.setProperty("description", QString::fromUtf8(app_info::kDescription));
    RegisterFontSubstitutes();

    TForm1 form;
    // Given once the main window's own window exists: Qt converts every size of the icon
    // for the window system twice when it creates a window that has an icon, and once when
    // a window that exists receives one.
    QApplication::setWindowIcon(ProgramIcon());
    TAboutBox aboutBox(&form);
    form.show();
    return app.exec();
}
