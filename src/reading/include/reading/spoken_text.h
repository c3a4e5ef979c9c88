#pragma once

#include <string>
#include <string_view>

namespace reading {

class WordReader;

// What a voice is given for a text it is to say aloud: the text as a reader says it, in
// kana. A Japanese voice knows kana and punctuation; kanji, digits and iteration marks it
// says as the names of characters, in English, or not at all.

// Digits as they are said: a run of digits that is an amount (no leading 0, at most 16
// digits, its thousands separated by commas or not at all) becomes kanji numerals, so
// that the reading step reads it together with its counter (3本 → 三本, read さんぼん);
// any other run (090, a long code, the digits after a decimal point) is said digit by
// digit in kana, and a point between digits is 点. ASCII and full-width digits alike.
std::u16string NumbersAsSaid(std::u16string_view text);

// Iteration marks as the kana they repeat: ゝ and ヽ repeat the kana before them without
// its voicing mark, ゞ and ヾ with it (すゞ → すず, ぶゝ → ぶふ). A mark after anything but
// a kana is dropped.
std::u16string IterationMarksAsSaid(std::u16string_view text);

// Whether NumbersAsSaid leaves kanji to read: the text holds kanji or digits.
bool NeedsReading(std::u16string_view text);

// The three steps: numbers, then kanji read as kana by `reader` (only needed where
// NeedsReading; may be null otherwise), then iteration marks. Throws what the reader
// throws.
std::u16string SpokenText(std::u16string_view text, WordReader* reader);

}  // namespace reading
