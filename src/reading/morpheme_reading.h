#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pure rules of the reading step: which characters are kanji, where a dictionary entry
// keeps its reading, and how a morpheme's kanji give way to it.
namespace reading {

// Ideographs (all CJK blocks, compatibility forms included) and the marks written among
// them: 々 〆 〇.
bool IsKanji(char32_t c);
bool ContainsKanji(std::u16string_view text);

// Characters that change how text is shown but not what it says, and that no word is
// written with (Unicode's Default_Ignorable_Code_Point): variation selectors (葛󠄀),
// joiners, soft hyphens, bidirectional marks.
bool IsDefaultIgnorable(char32_t c);

// `text` as MeCab is given it: into `clean`, without its default-ignorable characters,
// and into `origin` where each unit of `clean` stood in `text`, then text.size(). Both
// stay empty when the text holds none.
void DropDefaultIgnorable(std::u16string_view text, std::u16string& clean, std::vector<std::size_t>& origin);

// Selectors of a glyph of the character before them.
bool IsVariationSelector(char32_t c);

// A katakana reading in hiragana (ー stays). Nothing when it holds anything else: such a
// "reading" is the surface itself (々 reads as 々), not a reading.
std::optional<std::u16string> HiraganaReading(std::u16string_view katakana);

// The morpheme as written, its kanji part replaced by the reading: kana that the surface
// shares with the reading at either end stay as written (ソ連 → ソれん, 話し → はなし).
// Kept as written when the reading leaves nothing for the kanji.
std::u16string ReadMorpheme(std::u16string_view surface, std::u16string_view hiragana);

}  // namespace reading
