#include "app_info.h"
#include "fonts.h"
#include "main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(app_info::kTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(app_info::kVersion));
    QApplication::setDesktopFileName(QString::fromLatin1(app_info::kApplicationId));
    RegisterFontSubstitutes();

    TForm1 form;
    form.show();
    return app.exec();
}
