#include "engine/stream_translator.h"

#include "combining_marks.h"

#include <algorithm>

namespace engine {

namespace {

ScanResult Scan(ScanResult (*scan)(std::u16string_view, bool, char16_t*) noexcept, std::u16string_view text,
                bool atEnd, std::u16string& out) {
    const std::size_t before = out.size();
    out.resize(before + 2 * text.size());
    const ScanResult r = scan(text, atEnd, out.data() + before);
    out.resize(before + r.written);
    return r;
}

}  // namespace

void StreamTranslator::Feed(std::u16string_view piece, std::u16string& out) {
    if (piece.empty()) return;
    if (!pending_.empty()) {
        // What waits meets what follows it. Enough of the piece to decide it: a kana may have
        // as many marks after it as a syllable holds, and a small kana after them.
        const std::size_t take = std::min(piece.size(), std::size_t(2 * marks::kMaxMarks + 8));
        const std::size_t waiting = pending_.size();
        pending_.append(piece.substr(0, take));
        const ScanResult r = Scan(scan_, pending_, false, out);
        if (r.consumed < waiting) {
            // Still undecided: the piece was short, or all marks.
            if (take == piece.size()) {
                pending_.erase(0, r.consumed);
                return;
            }
            // A long piece decides it: scan the whole of it from there on.
            std::u16string text = pending_.substr(r.consumed, waiting - r.consumed);
            text.append(piece);
            pending_.clear();
            const ScanResult whole = Scan(scan_, text, false, out);
            pending_.assign(std::u16string_view(text).substr(whole.consumed));
            return;
        }
        piece.remove_prefix(r.consumed - waiting);
        pending_.clear();
        if (piece.empty()) return;
    }
    const ScanResult r = Scan(scan_, piece, false, out);
    pending_.assign(piece.substr(r.consumed));
}

void StreamTranslator::Finish(std::u16string& out) {
    Scan(scan_, pending_, true, out);
    pending_.clear();
}

}  // namespace engine
