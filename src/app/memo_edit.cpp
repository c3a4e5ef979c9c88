/*
 * Adapts a plain text area so that its surroundings decide about undo, redo and dropped files.
 * Undo and redo keys are declined at the shortcut stage, and the context menu's two entries emit
 * signals instead of acting on the area. Drag enter, move and drop look for the first local file
 * in the data: with one, the stored handler decides between acceptance and refusal, and without
 * one the base class does its usual text handling. The handler can be set or cleared at any time,
 * since each event checks it anew.
 */
#include "memo_edit.h"

#include "local_path.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

#include <optional>

namespace {

std::optional<QString> FirstLocalFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    // URLs that give no local path are skipped, so a web link ahead of a file does not hide the
    // file.
    for (const QUrl& url : mime->urls())
        if (std::optional<QString> path = LocalPathOf(url)) return path;
    return std::nullopt;
}

}  // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {}

QList<QKeySequence> MemoEdit::UndoKeys() { return QKeySequence::keyBindings(QKeySequence::Undo); }

QList<QKeySequence> MemoEdit::RedoKeys() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence ctrlY(Qt::ControlModifier | Qt::Key_Y);
    if (!keys.contains(ctrlY)) keys << ctrlY;
    return keys;
}

bool MemoEdit::event(QEvent* event) {
    // Not taken here: the keys go on to the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        // The base class would accept this event for its own undo keys, and an accepted override
        // comes back as an ordinary key press instead of firing a shortcut. Returning true after
        // ignore() keeps the base class from seeing it.
        const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
        if (UndoKeys().contains(key) || RedoKeys().contains(key)) {
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void MemoEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    // popup() returns while the menu is still open, so the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : menu->actions()) {
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (!undo && action->objectName() != QLatin1String("edit-redo")) continue;
        // Without this the area's own undo would run as well as whatever answers the signal.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, undo ? &MemoEdit::undoAsked : &MemoEdit::redoAsked);
    }
    // The mouse means the character under the pointer, not the caret place nearest it.
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    emit contextMenuReady(menu, mouse ? characterAt(event->pos()) : textCursor().position(), mouse);
    menu->popup(event->globalPos());
}

int MemoEdit::characterAt(const QPoint& point) const {
    const QTextBlock block = cursorForPosition(point).block();
    const QTextLayout* layout = block.layout();
    if (!layout) return -1;
    // Line rectangles are relative to their block, so the viewport point is brought into the
    // block's coordinates, scrolling included.
    const QPointF inBlock = QPointF(point) - blockBoundingGeometry(block).translated(contentOffset()).topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // The lower edge belongs to the next line: with lines at y 0 and 16, each 16 high, a point
        // at y = 16 is on the second.
        if (inBlock.y() < line.y() || inBlock.y() >= line.y() + line.height()) continue;
        if (inBlock.x() < line.x() || inBlock.x() >= line.x() + line.naturalTextWidth()) return -1;
        // CursorOnCharacter gives the character hit even on its right half, where the default
        // would give the place after it. The result counts from the block's start, hence the added
        // block position.
        return block.position() + line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
    }
    return -1;
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || !(event->modifiers() & Qt::ShiftModifier)) return QPlainTextEdit::keyPressEvent(event);
    // The base class turns Shift+Enter into a line separator, so it is handed a copy without
    // Shift; other modifiers stay.
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                    event->isAutoRepeat(), ushort(event->count()));
    QPlainTextEdit::keyPressEvent(&plain);
    // The base class judged only the copy, so its verdict is carried back to the event Qt goes on
    // with.
    event->setAccepted(plain.isAccepted());
}

void MemoEdit::setFileDropHandler(FileDropHandler handler) { fileDropHandler_ = std::move(handler); }

bool MemoEdit::handleFileDrag(QDropEvent* event) {
    // True means the drag is dealt with, even when refused; otherwise the base class could offer
    // to insert the file's URL as text.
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
