#include "memo_edit.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <optional>

namespace {

std::optional<QString> FirstLocalFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return std::nullopt;
}

}  // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void MemoEdit::setFileDropHandler(FileDropHandler handler) { fileDropHandler_ = std::move(handler); }

bool MemoEdit::handleFileDrag(QDropEvent* event) {
    if (!FirstLocalFile(event->mimeData())) return false;
    if (fileDropHandler_)
        event->acceptProposedAction();
    else
        event->ignore();
    return true;
}

void MemoEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!handleFileDrag(event)) QPlainTextEdit::dragEnterEvent(event);
}

void MemoEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!handleFileDrag(event)) QPlainTextEdit::dragMoveEvent(event);
}

void MemoEdit::dropEvent(QDropEvent* event) {
    const std::optional<QString> path = FirstLocalFile(event->mimeData());
    if (!path) return QPlainTextEdit::dropEvent(event);
    if (!fileDropHandler_) return event->ignore();
    event->acceptProposedAction();
    fileDropHandler_(*path);
}
