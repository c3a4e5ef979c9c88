#include "reading/stream_reader.h"

#include "run_cut.h"

#include "utf/text_position.h"

#include <algorithm>

namespace reading {

namespace {

// Where the whole-text reading starts a new stretch for MeCab, whatever follows: a line's
// end or NUL (detail::SeparatesRuns, but for a surrogate, whose partner may come next).
bool EndsRun(char16_t unit) { return utf::EndsLine(unit) || unit == u'\0'; }

}  // namespace

template <typename OnLines>
void StreamReader::take(std::u16string_view piece, OnLines&& onLines, std::u16string& heads) {
    open_ += piece;
    std::size_t done = 0;
    // Only the last separator matters: all before it reads as the whole text would.
    if (const auto lastBreak = std::find_if(open_.rbegin(), open_.rend(), EndsRun); lastBreak != open_.rend()) {
        done = std::size_t(open_.rend() - lastBreak);
        onLines(std::u16string_view(open_).substr(0, done));
    }
    // A long line is cut where the whole-text reading cuts it: its head decides.
    while (open_.size() - done > kLongestRun)
        done += reader_.ReadLongRunHead(std::u16string_view(open_).substr(done), heads);
    open_.erase(0, done);
}

void StreamReader::Feed(std::u16string_view piece, std::u16string& out) {
    take(piece, [&](std::u16string_view lines) { reader_.Read(lines, out); }, out);
}

void StreamReader::Finish(std::u16string& out) {
    reader_.Read(open_, out);
    open_.clear();
}

void StreamReader::Cut(std::u16string_view piece, std::u16string& lines, std::u16string& heads) {
    take(piece, [&](std::u16string_view whole) { lines += whole; }, heads);
}

void StreamReader::CutRest(std::u16string& line) {
    line += open_;
    open_.clear();
}

}  // namespace reading
