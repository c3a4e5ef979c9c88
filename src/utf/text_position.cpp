#include "utf/text_position.h"

#include "utf/code_points.h"

namespace utf {

namespace {

// A unit at a time, for text that arrives in pieces: whether the unit starts a line break,
// the LF of a CR LF being part of the break its CR began.
bool StartsBreak(char16_t unit, bool& afterCr) {
    const bool secondHalf = unit == u'\n' && afterCr;
    afterCr = unit == u'\r';
    return !secondHalf && IsLineBreakUnit(unit);
}

}  // namespace

std::int64_t CountLineBreaks(std::u16string_view text, bool& afterCr) {
    std::int64_t breaks = 0;
    for (const char16_t unit : text) breaks += StartsBreak(unit, afterCr);
    return breaks;
}

TextPosition PositionOf(std::u16string_view text, std::size_t index) {
    TextPosition position{1, 1};
    bool afterCr = false;
    for (std::size_t i = 0; i < index; ++i) {
        const char16_t unit = text[i];
        const bool breakUnit = IsLineBreakUnit(unit);
        if (StartsBreak(unit, afterCr)) {
            ++position.line;
            position.column = 1;
        } else if (!breakUnit && !(IsLowSurrogate(unit) && i > 0 && IsHighSurrogate(text[i - 1]))) {
            ++position.column;
        }
    }
    return position;
}

}  // namespace utf
