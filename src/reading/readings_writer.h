#pragma once

#include "reading/word.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace reading {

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

}  // namespace reading
