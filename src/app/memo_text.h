#pragma once

#include <QString>

class QPlainTextEdit;
class QTextCursor;

// A text area's whole text as one string with CR LF between lines, character for character.
QString ReadMemoText(const QPlainTextEdit& memo);

// Replaces the area's whole text as one undoable edit, caret at the start; an equal text
// leaves the area untouched (caret, selection, scroll position). A text the area could not
// hold in the memory left is refused with its capacity error, and the area stays as it was.
void WriteMemoText(QPlainTextEdit& memo, const QString& text);

// The same for a text whose room was checked already (EnsureAreasCanHold), together with
// the others written with it: a change of several areas is then made whole, or not at all,
// with no second check to refuse it half-way.
void WriteCheckedMemoText(QPlainTextEdit& memo, const QString& text);

// Writes `text` over the cursor's selection (or at the cursor) as one undo step of its own:
// a key typed right after it is a step of its own too.
void InsertAsOneStep(QTextCursor& cursor, const QString& text);

// Replaces the area's whole text as part of its last undo step, which Ctrl+Z then takes
// back together with this; an equal text leaves the area untouched. Refused as
// WriteMemoText refuses.
void AddToLastStep(QPlainTextEdit& memo, const QString& text);
