#pragma once

#include <cstddef>
#include <string>

namespace reading {

// One word of a stretch of text as the reader sees it: where it lies (in UTF-16 units of
// the stretch) and the reading in hiragana that replaces it, empty when it has none. A word
// without kanji keeps its own letters whatever its reading.
struct Word {
    std::size_t start = 0;
    std::size_t length = 0;
    std::u16string reading;

    std::size_t end() const { return start + length; }
};

}  // namespace reading
