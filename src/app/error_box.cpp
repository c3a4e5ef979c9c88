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

QString WithPathBreaks(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return shown;
}

namespace {

// The box's Ctrl+C copies what it shows; the breaks it shows are not part of the message.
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
    // A long path has no blank to wrap at: the box would cut it off at its edge.
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(app_info::kTitle), WithPathBreaks(text), QMessageBox::Ok,
                    parent);
    box.installEventFilter(new CopyAsWritten(box, text));
    box.exec();
}
