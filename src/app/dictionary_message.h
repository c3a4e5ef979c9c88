#pragma once

#include <QString>

namespace reading {
class DictionaryError;
}

// The window's words for a dictionary that cannot be used, in the error box and in K1's
// tooltip alike: the file at fault and the system's or MeCab's reason, and installing or
// reinstalling the package only where that helps.
QString DictionaryMessage(const reading::DictionaryError& error);
