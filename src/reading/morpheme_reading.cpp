/*
 * Holds the character tests and kana conversions that turn a dictionary's katakana reading into
 * what is shown for a word. Text is first stripped of ignorable characters, with a map back to its
 * original places; a reading is then put into hiragana and fitted to the kana already written
 * around the kanji. The functions keep no state and work on UTF-16 units, joining surrogate pairs
 * where a character's class matters.
 */
#include "morpheme_reading.h"

#include "utf/code_points.h"

#include <algorithm>

namespace reading {

namespace {

constexpr char16_t kKatakanaFirst = u'ァ';
constexpr char16_t kKatakanaWithHiragana = u'ヶ';  // the last with a hiragana twin
constexpr char16_t kKatakanaLast = u'ヺ';
// The two blocks run in parallel, 0x60 apart: カ (U+30AB) becomes か (U+304B).
constexpr char16_t kHiraganaOffset = u'ァ' - u'ぁ';

bool IsHiragana(char16_t u) { return u >= u'ぁ' && u <= u'ゖ'; }

// The same kana in either script.
bool SameKana(char16_t written, char16_t hiragana) {
    if (written == hiragana) return true;
    return written >= kKatakanaFirst && written <= kKatakanaWithHiragana && written - kHiraganaOffset == hiragana;
}

}  // namespace

bool IsKanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) ||    // CJK Unified Ideographs
           (c >= 0x3400 && c <= 0x4DBF) ||    // Extension A
           (c >= 0xF900 && c <= 0xFAFF) ||    // Compatibility Ideographs
           (c >= 0x20000 && c <= 0x3134F) ||  // Extensions B to G, Compatibility Supplement
           c == U'々' || c == U'〆' || c == U'〇';
}

bool ContainsKanji(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsKanji(utf::CodePointAt(text, i))) return true;
    return false;
}

// Unicode's list (DerivedCoreProperties.txt); Qt and the C library do not expose it.
bool IsDefaultIgnorable(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// A first pass looks for an ignorable character, so ordinary text costs no copy; empty results
// tell the caller to use `text` itself. For 葛, a two-unit selector and 城, `clean` is 葛城 and
// `origin` is 0, 3, 4.
void DropDefaultIgnorable(std::u16string_view text, std::u16string& clean, std::vector<std::size_t>& origin) {
    clean.clear();
    origin.clear();
    bool any = false;
    for (std::size_t i = 0; i < text.size() && !any; ++i) any = IsDefaultIgnorable(utf::CodePointAt(text, i));
    if (!any) return;
    clean.reserve(text.size());
    origin.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = utf::CodePointAt(text, i);
        const std::size_t units = utf::Utf16Length(c);
        if (!IsDefaultIgnorable(c))
            for (std::size_t k = 0; k < units; ++k) {
                // Both halves of a pair are copied, each with its own place, so `origin` can be
                // indexed by any unit of `clean`.
                clean += text[i + k];
                origin.push_back(i + k);
            }
        i += units;
    }
    // Lets a stretch that ends at clean.size() be mapped back like any other.
    origin.push_back(text.size());
}

bool IsVariationSelector(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x180B && c <= 0x180D) || c == 0x180F;
}

// One foreign character rejects the whole reading, and so does an empty one. The iteration marks ヽ
// and ヾ lie outside the main range but keep the same offset to ゝ and ゞ.
std::optional<std::u16string> HiraganaReading(std::u16string_view katakana) {
    if (katakana.empty()) return std::nullopt;
    std::u16string hiragana;
    hiragana.reserve(katakana.size());
    for (const char16_t u : katakana) {
        if (u >= kKatakanaFirst && u <= kKatakanaWithHiragana)
            hiragana += char16_t(u - kHiraganaOffset);
        else if (u == u'ヽ' || u == u'ヾ')
            hiragana += char16_t(u - kHiraganaOffset);
        else if (u == u'ー' || IsHiragana(u) || (u > kKatakanaWithHiragana && u <= kKatakanaLast))
            hiragana += u;  // ヷ to ヺ have no hiragana
        else
            return std::nullopt;
    }
    return hiragana;
}

// For 話し and はなし, no kana match at the head and し matches at the tail, so はな replaces 話 and し is
// kept from the surface. The surface's own script survives at both ends.
std::u16string ReadMorpheme(std::u16string_view surface, std::u16string_view hiragana) {
    const std::size_t shorter = std::min(surface.size(), hiragana.size());
    std::size_t head = 0;
    while (head < shorter && SameKana(surface[head], hiragana[head])) ++head;
    std::size_t tail = 0;
    // Bounding head + tail by the shorter length keeps a kana from being matched from both ends:
    // いい against い stops at head 1, tail 0.
    while (head + tail < shorter && SameKana(surface[surface.size() - 1 - tail], hiragana[hiragana.size() - 1 - tail]))
        ++tail;
    // The matched ends use up the whole reading: 話し with the reading し would otherwise lose its
    // kanji and become し.
    if (head + tail == hiragana.size()) return std::u16string(surface);
    std::u16string read(surface.substr(0, head));
    read += hiragana.substr(head, hiragana.size() - head - tail);
    read += surface.substr(surface.size() - tail);
    return read;
}

}  // namespace reading
