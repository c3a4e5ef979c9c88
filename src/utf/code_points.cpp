/*
 * Converts whole strings between UTF-8 and UTF-16, measures how far bytes are valid UTF-8, and
 * recognises the names of UTF-8. The loops step by the code point helpers of the header, and bad
 * input becomes U+FFFD in the conversions instead of stopping them.
 */
#include "utf/code_points.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace utf {

void AppendUtf8(std::u16string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = CodePointAt(text, i);
        // The loop adds the other 1, so a pair moves on by 2 units.
        i += Utf16Length(c) - 1;
        AppendUtf8(IsSurrogate(c) ? kReplacement : c, out);
    }
}

void AppendUtf16(std::string_view utf8, std::u16string& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const int length = DecodeUtf8(bytes + i, utf8.size() - i, c);
        // Cut off (0) and invalid (-1) are treated alike, one byte at a time: a final E3 81 gives
        // two U+FFFD.
        if (length <= 0) {
            out += char16_t(kReplacement);
            ++i;
            continue;
        }
        AppendUtf16(c, out);
        i += std::size_t(length);
    }
}

Utf8Prefix ValidUtf8Prefix(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t c;
        const int length = DecodeUtf8(p + i, bytes.size() - i, c);
        // Only a sequence that the end cuts off gives 0; an invalid one gives -1 and leaves
        // cutAtEnd false.
        if (length == 0) return {i, true};
        if (length < 0) break;
        i += std::size_t(length);
    }
    return {i, false};
}

// For example, " iso-10646/utf8/ " becomes "ISO-10646/UTF8", which is in the list.
bool IsUtf8Name(std::string_view charset) {
    std::string name;
    for (const char c : charset)
        if (!std::isspace(static_cast<unsigned char>(c))) name += char(std::toupper(static_cast<unsigned char>(c)));
    while (!name.empty() && name.back() == '/') name.pop_back();
    // The system's names for its UTF-8 converter.
    constexpr std::array<std::string_view, 6> kAliases{"UTF-8", "UTF8", "ISO-10646/UTF8", "ISO-10646/UTF-8",
                                                       "ISO-IR-193", "OSF05010001"};
    return std::find(kAliases.begin(), kAliases.end(), name) != kAliases.end();
}

}  // namespace utf
