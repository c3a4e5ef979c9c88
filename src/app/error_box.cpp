#include "error_box.h"

#include "app_info.h"

#include <QMessageBox>

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(app_info::kTitle), ErrorBoxText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}
