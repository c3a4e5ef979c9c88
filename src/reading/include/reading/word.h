#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

// One word of a stretch of text as the reader sees it: where it lies (in UTF-16 units of
// the stretch) and the reading in hiragana that replaces it, empty when it has none. A word
// without kanji keeps its own letters whatever its reading.
struct Word {
    std::size_t start = 0;
    std::size_t length = 0;
    std::u16string reading;

    std::size_t end() const { return start + length; }
    bool operator==(const Word&) const = default;
};

// `text` with each of `words` (in order, none overlapping) replaced by its reading.
std::u16string WithReadings(std::u16string_view text, const std::vector<Word>& words);

}  // namespace reading
