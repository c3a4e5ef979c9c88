#pragma once

#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>

#include <functional>

class QMenu;

// A text area that either takes dropped files through a handler or refuses them; text
// dragged within or between areas is ordinary editing either way. Shift+Enter makes a line
// break like Enter, not a line separator (U+2028) inside the line. Undo and redo, by key or
// by the context menu, are left to the window, which knows which areas they concern.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    using FileDropHandler = std::function<void(const QString& path)>;

    explicit MemoEdit(QWidget* parent = nullptr);

    // Without a handler, file drops are refused.
    void setFileDropHandler(FileDropHandler handler);

    // The keys of undo and redo: the desktop's, and Ctrl+Y for redo as on other systems.
    static QList<QKeySequence> UndoKeys();
    static QList<QKeySequence> RedoKeys();

signals:
    void undoAsked();
    void redoAsked();
    // The context menu, built and about to be shown: the window may add its own items.
    // `position`: from the keyboard the caret's place; with `character` (from the mouse)
    // the character's under the pointer, -1 where there is none.
    void contextMenuReady(QMenu* menu, int position, bool character);

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The document position of the character under `point` (viewport coordinates); -1
    // past a line's end or below the text.
    int characterAt(const QPoint& point) const;
    // Accepts or refuses a drag that carries a local file; false for any other drag.
    bool handleFileDrag(QDropEvent* event);

    FileDropHandler fileDropHandler_;
};
