#pragma once

#include "reading/kanji_reader.h"

#include <string>
#include <string_view>

namespace reading {

// Reads a text that arrives in pieces, a line at a time, in memory that does not grow
// with the text: the output, all pieces together, is the reading of the whole text.
class StreamReader {
public:
    explicit StreamReader(KanjiReader& reader) : reader_(reader) {}

    // Appends to `out` the reading of every line that `piece` completes; the line still
    // open waits for its end (or for the length at which the whole-text reading cuts it).
    void Feed(std::u16string_view piece, std::u16string& out);

    // Ends the text: appends the reading of the line still open.
    void Finish(std::u16string& out);

    // Feed in two steps, for readings made on several threads: appends to `lines` the
    // whole lines that `piece` completes, unread, which any reader of the same dictionary
    // reads (KanjiReader::Read) as this one would; then to `heads` the heads of a line too
    // long to wait for its end, read here. The reading of `lines` followed by `heads` is
    // what Feed appends.
    void Cut(std::u16string_view piece, std::u16string& lines, std::u16string& heads);
    // Finish in the same way: appends to `line` the line still open, unread.
    void CutRest(std::u16string& line);

private:
    template <typename OnLines>
    void take(std::u16string_view piece, OnLines&& onLines, std::u16string& heads);

    KanjiReader& reader_;
    std::u16string open_;  // the text after the last line break, not yet read
};

}  // namespace reading
