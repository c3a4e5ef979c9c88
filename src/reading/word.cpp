/*
 * Copies the text through a ReadingsWriter; the last CopyTo adds the tail, or the whole text when
 * `words` is empty.
 */
#include "reading/word.h"

#include "readings_writer.h"

namespace reading {

std::u16string WithReadings(std::u16string_view text, const std::vector<Word>& words) {
    std::u16string out;
    out.reserve(text.size());
    ReadingsWriter writer(text, out);
    for (const Word& word : words) writer.Replace(word);
    writer.CopyTo(text.size());
    return out;
}

}  // namespace reading
