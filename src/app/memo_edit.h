#pragma once

#include <QPlainTextEdit>

#include <functional>

// A text area that either takes dropped files through a handler or refuses them; text
// dragged within or between areas is ordinary editing either way. Shift+Enter makes a line
// break like Enter, not a line separator (U+2028) inside the line.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    using FileDropHandler = std::function<void(const QString& path)>;

    explicit MemoEdit(QWidget* parent = nullptr);

    // Without a handler, file drops are refused.
    void setFileDropHandler(FileDropHandler handler);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Accepts or refuses a drag that carries a local file; false for any other drag.
    bool handleFileDrag(QDropEvent* event);

    FileDropHandler fileDropHandler_;
};
