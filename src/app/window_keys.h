#pragma once

#include <QKeySequence>
#include <QList>

// The window's keys for its commands, from anywhere in it; the first of each is the one shown.
QList<QKeySequence> ForwardKeys();   // 日本語→モニョ語
QList<QKeySequence> BackwardKeys();  // モニョ語→日本語
QList<QKeySequence> SwapKeys();      // ↓↑
QList<QKeySequence> SpeakKeys();     // 読み上げ, and its stop

// A key as the desktop shows it in menus and descriptions.
QString KeyText(const QKeySequence& key);
