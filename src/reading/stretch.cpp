/*
 * Prepares a piece of text for MeCab and later puts the given readings among the words found. The
 * constructor fills `clean`, `origin` and `rubies` together, so that places in what MeCab reads
 * lead back to the text. giveRubies needs `words` filled first, in order of their starts.
 */
#include "stretch.h"

namespace reading::detail {

Stretch::Stretch(std::u16string_view piece) : text(piece) {
    std::vector<Ruby> given = piece.find(u'《') == std::u16string_view::npos ? std::vector<Ruby>() : FindRubies(piece);
    // A base of nothing but characters MeCab is not shown has nothing to read.
    std::erase_if(given, [&](const Ruby& ruby) {
        // A low surrogate is passed over because its pair was judged at the high half.
        for (std::size_t i = ruby.baseStart; i < ruby.baseEnd; ++i)
            if (!IsDefaultIgnorable(utf::CodePointAt(piece, i)) && !utf::IsLowSurrogate(piece[i])) return false;
        return true;
    });
    if (given.empty()) {
        DropDefaultIgnorable(piece, clean, origin);
        return;
    }
    clean.reserve(piece.size());
    origin.reserve(piece.size() + 1);
    std::size_t kept = 0;
    // For ｜東京《とうきょう》へ, `clean` becomes 東京へ, `origin` 1, 2, 10, 11 and the base lies at 0 to 2.
    for (const Ruby& ruby : given) {
        keep(kept, ruby.start);
        rubies.push_back({ruby, clean.size(), 0});
        keep(ruby.baseStart, ruby.baseEnd);
        rubies.back().end = clean.size();
        kept = ruby.end;
    }
    keep(kept, piece.size());
    origin.push_back(piece.size());
}

void Stretch::giveRubies() {
    if (rubies.empty()) return;
    std::vector<Word> merged;
    merged.reserve(words.size());
    auto given = rubies.begin();
    for (Word& word : words) {
        // A ruby goes in once a word starts at or after its end, which keeps the merged words in
        // order.
        while (given != rubies.end() && given->end <= word.start) {
            merged.push_back({given->start, given->end - given->start, std::u16string(given->ruby.reading)});
            ++given;
        }
        // A word that overlaps the base gives way to the ruby, even if it reaches beyond it.
        if (given != rubies.end() && word.start < given->end && word.end() > given->start) continue;
        merged.push_back(std::move(word));
    }
    for (; given != rubies.end(); ++given)
        merged.push_back({given->start, given->end - given->start, std::u16string(given->ruby.reading)});
    words = std::move(merged);
}

void Stretch::keep(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to;) {
        const char32_t c = utf::CodePointAt(text, i);
        // The cap keeps a surrogate pair that straddles `to` from being copied past it.
        const std::size_t units = std::min(utf::Utf16Length(c), to - i);
        if (!IsDefaultIgnorable(c))
            for (std::size_t k = 0; k < units; ++k) {
                clean += text[i + k];
                origin.push_back(i + k);
            }
        i += units;
    }
}

}  // namespace reading::detail
