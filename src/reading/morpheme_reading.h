#pragma once

#include <optional>
#include <string>
#include <string_view>

// The pure rules of the reading step: which characters are kanji, where a dictionary entry
// keeps its reading, and how a morpheme's kanji give way to it.
namespace reading {

// Ideographs (all CJK blocks, compatibility forms included) and the marks written among
// them: 々 〆 〇.
bool IsKanji(char32_t c);
bool ContainsKanji(std::u16string_view text);

// The reading field of an IPADIC feature string (its eighth field); empty when the entry
// has none (unknown words) or when the string is not in that form.
std::string_view ReadingField(std::string_view feature);

// A katakana reading in hiragana (ー stays). Nothing when it holds anything else: such a
// "reading" is the surface itself (々 reads as 々), not a reading.
std::optional<std::u16string> HiraganaReading(std::u16string_view katakana);

// The morpheme as written, its kanji part replaced by the reading: kana that the surface
// shares with the reading at either end stay as written (ソ連 → ソれん, 話し → はなし).
// Kept as written when the reading leaves nothing for the kanji.
std::u16string ReadMorpheme(std::u16string_view surface, std::u16string_view hiragana);

}  // namespace reading
