#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Code points, surrogates and the UTF-8 and UTF-16 steps, for the translation, the kanji
// readings and the charset code alike. Qt-free, so that every layer can use it.
namespace utf {

// The steps are in an unnamed namespace on purpose: the engine compiles them into kernels
// built for newer CPUs, and a copy with internal linkage can never stand in for another
// file's at link time.
namespace {

constexpr char32_t kReplacement = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

constexpr char32_t FromSurrogates(char32_t high, char32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }
constexpr char16_t HighSurrogateOf(char32_t c) { return char16_t(0xD800 + ((c - 0x10000) >> 10)); }
constexpr char16_t LowSurrogateOf(char32_t c) { return char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)); }

// UTF-16 units the code point takes.
constexpr std::size_t Utf16Length(char32_t c) { return c > 0xFFFF ? 2 : 1; }

// Whether the units at `i` are a surrogate pair.
constexpr bool IsPairAt(std::u16string_view text, std::size_t i) {
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
}

// The code point that starts at `i`: a surrogate pair as one, an unpaired surrogate as
// itself.
constexpr char32_t CodePointAt(std::u16string_view text, std::size_t i) {
    return IsPairAt(text, i) ? FromSurrogates(text[i], text[i + 1]) : text[i];
}

// Where the first surrogate without its partner stands, or text.size().
constexpr std::size_t FirstUnpairedSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsPairAt(text, i))
            ++i;
        else if (IsSurrogate(text[i]))
            return i;
    }
    return text.size();
}

// Length of the valid UTF-8 sequence at `p` and its code point; 0 when the bytes end
// before the sequence does, -1 when it is invalid (as a strict decoder judges: no
// overlong forms, no surrogates, nothing above U+10FFFF).
constexpr int DecodeUtf8(const unsigned char* p, std::size_t available, char32_t& cp) {
    const unsigned char b = p[0];
    int length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        if (std::size_t(k) >= available) return 0;
        const unsigned char c = p[k];
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    return length;
}

inline void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

inline void AppendUtf16(char32_t c, std::u16string& out) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        out += HighSurrogateOf(c);
        out += LowSurrogateOf(c);
    }
}

// The units of a UTF-16 string class (QString, QStringView) as the Qt-free code takes them.
template <class Text>
std::u16string_view View(const Text& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

}  // namespace

// UTF-16 to UTF-8; an unpaired surrogate is written as U+FFFD.
void AppendUtf8(std::u16string_view text, std::string& out);
// UTF-8 to UTF-16; each byte that does not start a valid sequence is written as U+FFFD.
void AppendUtf16(std::string_view utf8, std::u16string& out);

// Where valid UTF-8 stops: the bytes of the longest prefix made of whole, valid sequences,
// and whether all that follows is the start of one sequence that the end cuts off.
struct Utf8Prefix {
    std::size_t valid;
    bool cutAtEnd;
};
Utf8Prefix ValidUtf8Prefix(std::string_view bytes) noexcept;

// Whether a charset name is one of UTF-8's (UTF-8, utf8, ISO-10646/UTF8/ ...), read as the
// system's converters read names: blanks dropped, case folded, trailing slashes ignored.
bool IsUtf8Name(std::string_view charset);

}  // namespace utf
