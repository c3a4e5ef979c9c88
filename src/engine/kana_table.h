#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The row table, the small-kana set and the reverse translation's character classes, as
// lookup tables over the kana block U+3040..U+30FF. Entry kBlockSize stands for every
// character outside the block, so a lookup never needs a branch.
namespace engine::kana {

inline constexpr char16_t kBlockFirst = 0x3040;
inline constexpr unsigned kBlockSize = 0xC0;
inline constexpr char16_t kKatakanaShift = 0x60;

struct Row {
    std::u16string_view hiragana;  // the kana that end a syllable with this vowel
    char16_t brow;                 // the b-row kana of the vowel, in hiragana
};

inline constexpr std::array<Row, 5> kRows{{
    {u"あかがさざただなはばぱまやらわぁゃゎ", u'ば'},
    {u"いきぎしじちぢにひびぴみぃり", u'び'},
    {u"うくぐすずつづぬふぶぷむゆるんぅゅ", u'ぶ'},
    {u"えけげせぜてでねへべぺめぇれ", u'べ'},
    {u"おこごそぞとどのほぼぽもよろをぉょ", u'ぼ'},
}};

inline constexpr std::u16string_view kSmallKana = u"ぁぃぅぇぉゃゅょゎァィゥェォャュョヮ";

constexpr unsigned Index(char16_t c) {
    const unsigned k = unsigned(c) - kBlockFirst;
    return k < kBlockSize ? k : kBlockSize;
}

// For each kana of the table, the b-row kana to insert after it; 0 elsewhere.
inline constexpr auto kInsertion = [] {
    std::array<char16_t, kBlockSize + 1> table{};
    for (const Row& row : kRows) {
        for (char16_t c : row.hiragana) {
            table[Index(c)] = row.brow;
            table[Index(char16_t(c + kKatakanaShift))] = char16_t(row.brow + kKatakanaShift);
        }
    }
    return table;
}();

// The same insertions as UTF-8 bytes, first byte lowest, for scans that work on UTF-8.
inline constexpr auto kInsertionUtf8 = [] {
    std::array<std::uint32_t, kBlockSize + 1> table{};
    for (unsigned k = 0; k <= kBlockSize; ++k) {
        const char16_t brow = kInsertion[k];
        if (brow == 0) continue;
        table[k] = 0xE0u | ((brow >> 12) & 0x0Fu) | ((0x80u | ((brow >> 6) & 0x3Fu)) << 8) |
                   ((0x80u | (brow & 0x3Fu)) << 16);
    }
    return table;
}();

inline constexpr auto kIsSmall = [] {
    std::array<bool, kBlockSize + 1> table{};
    for (char16_t c : kSmallKana) table[Index(c)] = true;
    return table;
}();

// The characters after which the reverse translation drops a b-row kana:
// ぁ..ん, ァ..ヴ and ー.
inline constexpr auto kKeepsBrow = [] {
    std::array<bool, kBlockSize + 1> table{};
    for (char16_t c = u'ぁ'; c <= u'ん'; ++c) table[Index(c)] = true;
    for (char16_t c = u'ァ'; c <= u'ヴ'; ++c) table[Index(c)] = true;
    table[Index(u'ー')] = true;
    return table;
}();

inline constexpr auto kIsBrow = [] {
    std::array<bool, kBlockSize + 1> table{};
    for (const Row& row : kRows) {
        table[Index(row.brow)] = true;
        table[Index(char16_t(row.brow + kKatakanaShift))] = true;
    }
    return table;
}();

// Each kana followed by what a voicing mark after it makes of it (U+3099 dakuten, U+309A
// handakuten), as Unicode composes them.
inline constexpr std::u16string_view kVoicedPairs =
    u"かがきぎくぐけげこごさざしじすずせぜそぞただちぢつづてでとどはばひびふぶへべほぼうゔゝゞ"
    u"カガキギクグケゲコゴサザシジスズセゼソゾタダチヂツヅテデトドハバヒビフブヘベホボウヴワヷヰヸヱヹヲヺヽヾ";
inline constexpr std::u16string_view kSemiVoicedPairs = u"はぱひぴふぷへぺほぽハパヒピフプヘペホポ";

constexpr std::array<unsigned, kBlockSize + 1> ComposedTable(std::u16string_view pairs) {
    std::array<unsigned, kBlockSize + 1> table{};
    for (unsigned k = 0; k <= kBlockSize; ++k) table[k] = k;
    for (std::size_t p = 0; p + 1 < pairs.size(); p += 2) table[Index(pairs[p])] = Index(pairs[p + 1]);
    return table;
}

// The index of the kana a voicing mark makes of each; the index itself where it makes none.
inline constexpr auto kWithVoiced = ComposedTable(kVoicedPairs);
inline constexpr auto kWithSemiVoiced = ComposedTable(kSemiVoicedPairs);

}  // namespace engine::kana
