#pragma once

#include <QString>

namespace reading {
class DictionaryError;
}

// The window's words for a dictionary that cannot be used, for the error box: the file at
// fault and the system's or MeCab's reason, and installing or reinstalling the package
// only where that helps.
QString DictionaryMessage(const reading::DictionaryError& error);

// The same without the reason, which MeCab and the system may give in another language
// than the window's: for the tooltips of the controls that cannot read kanji.
QString DictionaryTip(const reading::DictionaryError& error);
