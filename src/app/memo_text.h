#pragma once

#include <QString>

class QPlainTextEdit;

// A text area's whole text as one string with CR LF between lines, character for character.
QString ReadMemoText(const QPlainTextEdit& memo);

// Replaces the area's whole text; an equal text leaves the area untouched (caret,
// selection, scroll position).
void WriteMemoText(QPlainTextEdit& memo, const QString& text);
