#include "memo_text.h"

#include "memory_budget.h"

#include <QAbstractUndoItem>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>

namespace {

constexpr QChar kBreak = QChar::ParagraphSeparator;

// The length ReadMemoText would return, without reading: every break between two lines
// becomes CR LF.
qsizetype MemoTextLength(const QTextDocument& document) {
    return qsizetype(document.characterCount()) - 1 + (document.blockCount() - 1);
}

}  // namespace

QString ReadMemoText(const QPlainTextEdit& memo) {
    // toPlainText() would also turn U+00A0 into a space; the raw text only marks the
    // breaks between lines. Each break becomes CR LF in one pass from the end, in the raw
    // text's own buffer: QString::replace would move the rest of the text once for every
    // 1024 breaks, which grows with the square of the length, and a second buffer would
    // double what a long text costs in memory.
    QString text = memo.document()->toRawText();
    qsizetype from = text.size();
    const qsizetype breaks = QStringView(text).count(kBreak);
    if (breaks == 0) return text;
    text.resize(from + breaks);
    QChar* data = text.data();
    qsizetype to = text.size();
    while (from > 0) {
        const qsizetype at = QStringView(data, from).lastIndexOf(kBreak);
        const qsizetype line = from - (at + 1);
        to -= line;
        std::memmove(data + to, data + at + 1, std::size_t(line) * sizeof(QChar));
        if (at < 0) break;
        data[--to] = u'\n';
        data[--to] = u'\r';
        from = at;
    }
    return text;
}

namespace {

// Only a text of the same length can be equal; reading the area to find out is not free
// for a long text.
bool Holds(const QPlainTextEdit& memo, const QString& text) {
    return MemoTextLength(*memo.document()) == text.size() && ReadMemoText(memo) == text;
}

// Ends an edit block with a step that is not an insertion. The document merges a key typed
// right after the block's last insertion into the block, so that one Ctrl+Z would take
// back the key together with the whole replacement before it.
class StepEnd final : public QAbstractUndoItem {
public:
    void undo() override {}
    void redo() override {}
};

void Replace(QPlainTextEdit& memo, const QString& text) {
    // One edit, so that Ctrl+Z brings back what the area held; setPlainText would clear
    // the undo history.
    QTextCursor cursor(memo.document());
    cursor.select(QTextCursor::Document);
    InsertAsOneStep(cursor, text);
    memo.moveCursor(QTextCursor::Start);
}

}  // namespace

void WriteMemoText(QPlainTextEdit& memo, const QString& text) {
    if (Holds(memo, text)) return;
    EnsureAreasCanHold({text});
    Replace(memo, text);
}

void WriteCheckedMemoText(QPlainTextEdit& memo, const QString& text) {
    if (!Holds(memo, text)) Replace(memo, text);
}

namespace {

void Insert(QTextCursor& cursor, const QString& text, bool join) {
    QTextDocument& document = *cursor.document();
    const int steps = document.availableUndoSteps();
    if (join)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(text);
    // Only after a change: the end alone would be a step that undoes nothing.
    if (document.availableUndoSteps() != steps) document.appendUndoItem(new StepEnd);
    cursor.endEditBlock();
}

}  // namespace

void InsertAsOneStep(QTextCursor& cursor, const QString& text) { Insert(cursor, text, false); }

void AddToLastStep(QPlainTextEdit& memo, const QString& text) {
    if (Holds(memo, text)) return;
    EnsureAreasCanHold({text});
    QTextCursor cursor(memo.document());
    cursor.select(QTextCursor::Document);
    Insert(cursor, text, true);
    memo.moveCursor(QTextCursor::Start);
}
