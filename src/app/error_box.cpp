#include "error_box.h"

#include "app_info.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

namespace {

// The box's Ctrl+C copies the message alone, not Qt's summary of title, text and buttons.
class CopyAsWritten : public QObject {
public:
    CopyAsWritten(QMessageBox& box, QString text) : QObject(&box), box_(box), text_(std::move(text)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            QApplication::clipboard()->setText(text_);
            return true;
        }
        return false;
    }

private:
    QMessageBox& box_;
    QString text_;
};

}  // namespace

void ShowErrorBox(QWidget* parent, const QString& message) {
    const QString text = ErrorBoxText(message);
    // Shown as it is: Qt's line breaking wraps a long path after each "/", and a path
    // selected and copied from the box is the file's.
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(app_info::kTitle), text, QMessageBox::Ok, parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.installEventFilter(new CopyAsWritten(box, text));
    box.exec();
}
