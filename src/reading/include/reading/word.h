#pragma once

#include <algorithm>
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

// Writes `text` to `out` with words replaced by their readings, given in order and none
// overlapping: the text between them as it is.
class ReadingsWriter {
public:
    ReadingsWriter(std::u16string_view text, std::u16string& out) : text_(text), out_(out) {}

    void Replace(const Word& word) {
        CopyTo(word.start);
        out_ += word.reading;
        copied_ = word.end();
    }
    // The text after the last word, up to `end`.
    void CopyTo(std::size_t end) {
        end = std::min(end, text_.size());
        if (end > copied_) out_ += text_.substr(copied_, end - copied_);
        copied_ = std::max(copied_, end);
    }

private:
    std::u16string_view text_;
    std::u16string& out_;
    std::size_t copied_ = 0;
};

// `text` with each of `words` (in order, none overlapping) replaced by its reading.
std::u16string WithReadings(std::u16string_view text, const std::vector<Word>& words);

}  // namespace reading
