#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Lines and columns as editors count them: each of CR LF, CR and LF ends a line, and a
// surrogate pair is one character.
namespace utf {

// Whether the unit is one of a line break's: CR or LF.
constexpr bool IsLineBreakUnit(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// Whether the unit ends a line of a text shown or read as lines: a line break's CR or LF,
// or Unicode's line and paragraph separators (U+2028, U+2029), at which text areas and
// MeCab's input break too.
constexpr bool EndsLine(char16_t unit) { return IsLineBreakUnit(unit) || unit == u'\u2028' || unit == u'\u2029'; }

// The units of the line break that starts at `i`: 2 for CR LF, 1 for any other CR or LF,
// 0 where none starts.
constexpr std::size_t LineBreakAt(std::u16string_view text, std::size_t i) {
    if (text[i] == u'\r') return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
    return text[i] == u'\n' ? 1 : 0;
}

// The line breaks in `text`. `afterCr` says whether the text before ended in CR, whose LF
// may start this one, and is updated for the text after.
std::int64_t CountLineBreaks(std::u16string_view text, bool& afterCr);

// Where the character at `index` stands, both counted from 1.
struct TextPosition {
    std::int64_t line;
    std::int64_t column;
};
TextPosition PositionOf(std::u16string_view text, std::size_t index);

}  // namespace utf
