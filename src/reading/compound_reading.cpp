#include "compound_reading.h"

#include "lexicon.h"
#include "morpheme_reading.h"

#include <algorithm>
#include <optional>

namespace reading::detail {

namespace {

// How many morphemes a compound is looked for in: a longer stretch is a phrase.
constexpr std::size_t kMostPieces = 4;

bool StartsNumber(char16_t u) {
    return (u >= u'0' && u <= u'9') || (u >= u'０' && u <= u'９') ||
           std::u16string_view(u"〇一二三四五六七八九十百千万億兆何数").find(u) != std::u16string_view::npos;
}

// What a compound never spans: words of grammar and punctuation.
bool Joins(const Morpheme& m) {
    return m.entry.part != Part::Particle && m.entry.part != Part::Auxiliary && m.entry.part != Part::Symbol;
}

// The stretch as the morphemes read it, kana as written; nothing where one holding kanji
// has no reading.
std::optional<std::u16string> AsRead(std::u16string_view text, const std::vector<Morpheme>& m, std::size_t from,
                                     std::size_t to) {
    std::u16string read;
    for (std::size_t k = from; k < to; ++k) {
        const std::u16string_view surface = text.substr(m[k].start, m[k].length);
        if (!ContainsKanji(surface)) read += surface;
        else if (m[k].entry.reading.empty()) return std::nullopt;
        else read += ReadMorpheme(surface, m[k].entry.reading);
    }
    return read;
}

// The reading to give a stretch that the lexicon holds, or nothing to leave it as it is.
std::optional<std::u16string> Choose(std::u16string_view written, const std::vector<std::u16string_view>& readings,
                                     const std::optional<std::u16string>& asRead, bool name) {
    for (const std::u16string_view r : readings)
        if (asRead && ReadMorpheme(written, r) == *asRead) return std::nullopt;  // it reads as one of them
    // One reading decides; of several, the first is the best guess only for a word the
    // dictionary cannot read at all.
    if (readings.size() == 1 || (!asRead && !name)) return std::u16string(readings.front());
    return std::nullopt;
}

}  // namespace

void ReadCompounds(std::u16string_view text, std::vector<Morpheme>& morphemes, const Lexicon& lexicon) {
    if (lexicon.empty()) return;
    // The stretches to read whole, found before any morpheme moves: most sentences have none.
    struct Whole {
        std::size_t first, count;
        std::u16string reading;
    };
    std::vector<Whole> wholes;
    const std::size_t n = morphemes.size();
    for (std::size_t i = 0; i < n;) {
        const Morpheme& head = morphemes[i];
        std::size_t taken = 0;
        if (head.length > 0 && IsKanji(text[head.start]) && !StartsNumber(text[head.start]) && Joins(head)) {
            for (std::size_t to = std::min(n, i + kMostPieces); to > i && !taken; --to) {
                if (to == i + 1 && !head.entry.reading.empty() && head.entry.part != Part::ProperNoun) break;
                bool joined = true;
                for (std::size_t k = i + 1; k < to && joined; ++k)
                    joined = Joins(morphemes[k]) && morphemes[k].start == morphemes[k - 1].end();
                const std::size_t end = morphemes[to - 1].end();
                if (!joined || end - head.start > lexicon.longest()) continue;
                const std::u16string_view written = text.substr(head.start, end - head.start);
                const std::vector<std::u16string_view> readings = lexicon.Readings(written);
                if (readings.empty()) continue;
                const bool name = to == i + 1 && head.entry.part == Part::ProperNoun;
                if (std::optional<std::u16string> chosen = Choose(written, readings, AsRead(text, morphemes, i, to), name)) {
                    wholes.push_back({i, to - i, std::move(*chosen)});
                    taken = to - i;
                } else if (to > i + 1) {
                    break;  // the lexicon knows the stretch and leaves it: no piece of it is read otherwise
                }
            }
        }
        i += taken ? taken : 1;
    }
    if (wholes.empty()) return;
    std::vector<Morpheme> read;
    read.reserve(n);
    std::size_t next = 0;
    for (Whole& whole : wholes) {
        for (; next < whole.first; ++next) read.push_back(std::move(morphemes[next]));
        const std::size_t start = morphemes[whole.first].start;
        const std::size_t end = morphemes[whole.first + whole.count - 1].end();
        Entry entry;
        entry.reading = std::move(whole.reading);
        entry.part = Part::Noun;
        read.push_back({start, end - start, std::move(entry)});
        next = whole.first + whole.count;
    }
    for (; next < n; ++next) read.push_back(std::move(morphemes[next]));
    morphemes = std::move(read);
}

}  // namespace reading::detail
