#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Lines and columns as editors count them: each of CR LF, CR and LF ends a line, and a
// surrogate pair is one character.
namespace utf {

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
