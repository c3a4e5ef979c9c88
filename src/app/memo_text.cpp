#include "memo_text.h"

#include "memory_budget.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

QString ReadMemoText(const QPlainTextEdit& memo) {
    // toPlainText() would also turn U+00A0 into a space; the raw text only marks the
    // breaks between lines.
    QString text = memo.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void WriteMemoText(QPlainTextEdit& memo, const QString& text) {
    if (ReadMemoText(memo) == text) return;
    EnsureAreasCanHold({text});
    // One edit, so that Ctrl+Z brings back what the area held; setPlainText would clear
    // the undo history.
    QTextCursor cursor(memo.document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    memo.moveCursor(QTextCursor::Start);
}
