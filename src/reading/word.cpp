#include "reading/word.h"

#include <algorithm>

namespace reading {

std::u16string WithReadings(std::u16string_view text, const std::vector<Word>& words) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const Word& word : words) {
        out += text.substr(copied, word.start - copied);
        out += word.reading;
        copied = word.end();
    }
    out += text.substr(std::min(copied, text.size()));
    return out;
}

}  // namespace reading
