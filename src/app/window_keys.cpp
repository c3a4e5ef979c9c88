#include "window_keys.h"

// Ctrl+Enter, as chat and mail programs send with it; Enter itself makes a line break. Both
// Enter keys, the main one and the keypad's.
QList<QKeySequence> ForwardKeys() {
    return {QKeySequence(Qt::ControlModifier | Qt::Key_Return), QKeySequence(Qt::ControlModifier | Qt::Key_Enter)};
}

QList<QKeySequence> BackwardKeys() {
    return {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Return),
            QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Enter)};
}

// X for exchange; Ctrl+Shift+S, which some translators use, is Save As on this desktop.
QList<QKeySequence> SwapKeys() { return {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_X)}; }

QList<QKeySequence> SpeakKeys() { return {QKeySequence(Qt::ControlModifier | Qt::Key_R)}; }

QString KeyText(const QKeySequence& key) { return key.toString(QKeySequence::NativeText); }
