/*
 * Converts between UTF-16 and UTF-8 one code point at a time, appending to what `out` already
 * holds. Surrogate pairs are joined on the way to UTF-8 and split again on the way back.
 */
#include "utf_conversion.h"

namespace reading::detail {

void AppendUtf8(std::u16string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // D842 DFB7 gives 0x10000 + 0x10800 + 0x3B7 = 0x20BB7; ++i also consumes the low half, so
        // the loop does not meet it again.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // か, 0x304B, becomes E3 81 8B.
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
}

void AppendUtf16(std::string_view utf8, std::u16string& out) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone sets the length, and the mask below strips its length bits.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The bound on i + k stops a sequence cut short by the end of the input from being read
        // past it.
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            // 0x20BB7 less 0x10000 is 0x10BB7: its upper bits, 0x42, give D842 and its low ten,
            // 0x3B7, give DFB7.
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
}

// `i` must lie inside the text; on the low half of a pair it returns that half alone.
char32_t CodePointAt(std::u16string_view text, std::size_t i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        return 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return text[i];
}

}  // namespace reading::detail
