#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace reading {

// A reading that the text gives a word itself, as novels and e-book sources write it:
// ｜base《reading》 (or |base《reading》), or 《reading》 right after a run of kanji, the
// base then. Places are UTF-16 units of the text.
struct Ruby {
    std::size_t start = 0;  // of the bar, or of the base where there is none
    std::size_t baseStart = 0;
    std::size_t baseEnd = 0;  // where 《 stands
    std::size_t end = 0;      // after 》
    std::u16string_view reading;  // between 《 and 》, as written

    bool operator==(const Ruby&) const = default;
};

// The longest base and reading taken as ruby: longer is a bracketed aside.
inline constexpr std::size_t kLongestRuby = 40;

// The rubies of a stretch without line breaks, in order. A reading after kanji without a
// bar must be kana; with a bar, base and reading may be anything but blanks and
// punctuation (so that no cut of a long line falls inside them) and the marks themselves.
// A 《…》 that follows no kanji and no bar is not ruby and stays as written.
std::vector<Ruby> FindRubies(std::u16string_view text);

}  // namespace reading
