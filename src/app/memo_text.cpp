#include "memo_text.h"

#include <QPlainTextEdit>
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
    memo.setPlainText(text);
}
