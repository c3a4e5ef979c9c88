#include "stream_translator.h"

namespace engine {

namespace {

detail::ScanResult Scan(detail::ScanResult (*scan)(std::u16string_view, bool, char16_t*) noexcept,
                        std::u16string_view text, bool atEnd, std::u16string& out) {
    const std::size_t before = out.size();
    out.resize(before + 2 * text.size());
    const detail::ScanResult r = scan(text, atEnd, out.data() + before);
    out.resize(before + r.written);
    return r;
}

}  // namespace

void StreamTranslator::Feed(std::u16string_view piece, std::u16string& out) {
    if (piece.empty()) return;
    if (!pending_.empty()) {
        // The waiting unit meets its successor; a reverse pair may swallow that successor too.
        pending_.push_back(piece.front());
        const detail::ScanResult r = Scan(scan_, pending_, false, out);
        piece.remove_prefix(r.consumed - 1);
        pending_.clear();
        if (piece.empty()) return;
    }
    const detail::ScanResult r = Scan(scan_, piece, false, out);
    pending_.assign(piece.substr(r.consumed));
}

void StreamTranslator::Finish(std::u16string& out) {
    Scan(scan_, pending_, true, out);
    pending_.clear();
}

}  // namespace engine
