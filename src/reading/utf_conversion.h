#pragma once

#include <string>
#include <string_view>

namespace reading::detail {

// Between the program's UTF-16 and MeCab's UTF-8, for text without unpaired surrogates
// (the reader never hands such text to MeCab).
void AppendUtf8(std::u16string_view text, std::string& out);
void AppendUtf16(std::string_view utf8, std::u16string& out);

// The code point that starts at `i`; a lone surrogate stands for itself.
char32_t CodePointAt(std::u16string_view text, std::size_t i);

inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace reading::detail
