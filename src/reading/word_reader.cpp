#include "reading/word_reader.h"

#include "counter_reading.h"
#include "dictionary_format.h"
#include "lexicon.h"
#include "mecab_parts.h"
#include "morpheme_reading.h"
#include "stretch.h"
#include "utf/code_points.h"

#include <algorithm>
#include <memory>
#include <new>

namespace reading {

using detail::SeparatesRuns;

namespace {

// The next-best readings of a sentence looked through for one word's other readings: the
// sentence's other words vary too, so a few dozen are needed to vary the one word.
constexpr int kPathsLookedAt = 40;
// How far from a word its sentence is looked for: MeCab's choice for a word depends on
// its neighbours, not on the far end of a long line.
constexpr std::size_t kSentenceReach = 512;
// How many words of the sentence a stretch that the word lists know may hold.
constexpr std::size_t kMostPiecesOfAStretch = 4;

bool EndsSentence(char16_t u) {
    return u == u'。' || u == u'．' || u == u'！' || u == u'？' || u == u'!' || u == u'?';
}

// The sentence that holds text[start, end): up to the line's ends, the sentence ends around
// it, or kSentenceReach units on either side, never inside a surrogate pair.
TextSpan SentenceAround(std::u16string_view text, std::size_t start, std::size_t end) {
    std::size_t from = start;
    while (from > 0 && start - from < kSentenceReach && !SeparatesRuns(text, from - 1) && !EndsSentence(text[from - 1]))
        --from;
    if (from > 0 && utf::IsLowSurrogate(text[from]) && !SeparatesRuns(text, from)) ++from;
    std::size_t to = end;
    while (to < text.size() && to - end < kSentenceReach && !SeparatesRuns(text, to))
        if (EndsSentence(text[to++])) break;
    if (to < text.size() && to > end && utf::IsLowSurrogate(text[to]) && !SeparatesRuns(text, to)) --to;
    return {from, to - from};
}

// The reading of text[from, to) that `words` (a path through `text`, read) give it: words
// without kanji and what lies between words as written; nothing when a word with kanji
// has no reading, or when a word reaches across either end.
std::optional<std::u16string> ReadingWithin(std::u16string_view text, const std::vector<Word>& words, std::size_t from,
                                            std::size_t to) {
    std::u16string reading;
    std::size_t copied = from;
    for (const Word& word : words) {
        if (word.end() <= from) continue;
        if (word.start >= to) break;
        if (word.start < from || word.end() > to) return std::nullopt;
        reading += text.substr(copied, word.start - copied);
        const std::u16string_view surface = text.substr(word.start, word.length);
        if (!ContainsKanji(surface))
            reading += surface;
        else if (word.reading.empty())
            return std::nullopt;
        else
            reading += ReadMorpheme(surface, word.reading);
        copied = word.end();
    }
    reading += text.substr(copied, to - copied);
    return reading;
}

void AddOnce(std::vector<std::u16string>& readings, std::u16string reading) {
    if (std::find(readings.begin(), readings.end(), reading) == readings.end()) readings.push_back(std::move(reading));
}

// The smallest stretch that holds [from, to) and where each of two readings of the
// sentence starts and ends words.
std::pair<std::size_t, std::size_t> CommonEdges(const std::vector<Word>& a, const std::vector<Word>& b, std::size_t from,
                                                std::size_t to) {
    for (bool grown = true; grown;) {
        grown = false;
        for (const std::vector<Word>* words : {&a, &b})
            for (const Word& w : *words)
                if (w.start < to && w.end() > from && (w.start < from || w.end() > to)) {
                    from = std::min(from, w.start);
                    to = std::max(to, w.end());
                    grown = true;
                }
    }
    return {from, to};
}

}  // namespace

std::optional<TextSpan> WordReader::KanjiWordAt(std::u16string_view text, std::size_t position, bool character) {
    position = std::min(position, text.size());
    const TextSpan sentence = SentenceAround(text, position, position);
    const std::size_t at = position - sentence.start;
    std::optional<TextSpan> endingThere;
    for (const Word& word : reader_.Words(text.substr(sentence.start, sentence.length), true)) {
        if (word.start > at) break;
        if (word.end() < at) continue;
        const TextSpan span{sentence.start + word.start, word.length};
        if (word.end() > at) return span;
        if (!character) endingThere = span;
    }
    return endingThere;
}

std::vector<WordReader::Candidate> WordReader::Candidates(std::u16string_view text, TextSpan word) {
    std::vector<Candidate> candidates;
    if (word.length == 0 || word.start + word.length > text.size()) return candidates;
    for (std::size_t i = word.start; i < word.start + word.length; ++i)
        if (SeparatesRuns(text, i)) return candidates;
    const TextSpan sentence = SentenceAround(text, word.start, word.start + word.length);

    // The sentence as KanjiReader gives it to MeCab, and the word's place in it.
    detail::Stretch stretch(text.substr(sentence.start, sentence.length));
    const std::u16string_view seen = stretch.read();
    const auto place = [&](std::size_t at) {
        at -= sentence.start;
        return stretch.origin.empty() ? at
                                      : std::size_t(std::lower_bound(stretch.origin.begin(), stretch.origin.end(), at) -
                                                    stretch.origin.begin());
    };
    const std::size_t from = place(word.start);
    const std::size_t to = place(word.start + word.length);
    if (from >= to) return candidates;
    // A stretch of what MeCab reads, as the stretch of the text it stands for.
    const auto inText = [&](std::size_t a, std::size_t b) -> TextSpan {
        if (a == from && b == to) return word;
        const std::size_t start = sentence.start + stretch.start(a);
        return {start, sentence.start + stretch.end(b) - start};
    };
    const detail::Stretch::Given* const ruby = [&]() -> const detail::Stretch::Given* {
        for (const detail::Stretch::Given& given : stretch.rubies)
            if (sentence.start + given.ruby.start == word.start && sentence.start + given.ruby.end == word.start + word.length)
                return &given;
        return nullptr;
    }();

    // Where MeCab must start and end words: at the word's ends and at every base's.
    std::string utf8;
    std::vector<std::size_t> edges;  // in seen
    for (const detail::Stretch::Given& given : stretch.rubies) edges.insert(edges.end(), {given.start, given.end});
    edges.insert(edges.end(), {from, to});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::size_t> boundaries;
    std::size_t done = 0, first = 0, last = 0;
    for (const std::size_t at : edges) {
        utf::AppendUtf8(seen.substr(done, at - done), utf8);
        done = at;
        if (at == from) first = utf8.size();
        if (at == to) last = utf8.size();
        if (at > 0 && at < seen.size()) boundaries.push_back(utf8.size());
    }
    utf::AppendUtf8(seen.substr(done), utf8);

    // A lattice of its own: the constraints and the paths stay with it.
    const detail::MeCabParts& parts = *reader_.mecab_;
    const detail::MeCabLibrary& mecab = parts.mecab;
    const auto newLattice = [&] {
        std::unique_ptr<mecab_lattice_t, void (*)(mecab_lattice_t*)> lattice(mecab.model_new_lattice(parts.model),
                                                                            mecab.lattice_destroy);
        if (!lattice) throw std::bad_alloc();
        return lattice;
    };
    const auto lattice = newLattice();
    parts.parse(lattice.get(), utf8, MECAB_NBEST, boundaries);

    // The word's reading on each path, numbers and counters read as KanjiReader reads
    // them, unless a number and its counter read together reach across the word's edge:
    // then its own morphemes as the dictionary reads them.
    std::vector<std::u16string> paths;  // the word's readings by the rank of their paths
    std::vector<Word> words, ruled, best, bestRuled;
    std::u16string katakana;
    detail::PathScratch scratch;
    const detail::Lexicon* lexicon = reader_.lexicon_.get();
    for (int path = 0; path < kPathsLookedAt; ++path) {
        parts.pathWords(lattice.get(), utf8, seen, words, katakana);
        parts.readPath(lattice.get(), utf8, seen, lexicon, ruled, scratch);
        std::optional<std::u16string> reading = ReadingWithin(seen, ruled, from, to);
        if (!reading) reading = ReadingWithin(seen, words, from, to);
        if (reading) AddOnce(paths, std::move(*reading));
        if (path == 0) {
            best = words;
            bestRuled = ruled;
        }
        if (!mecab.lattice_next(lattice.get())) break;
    }

    // The dictionary's entries for exactly the word; a node's place in the lattice counts
    // the blanks before it.
    // Names last: a common word is seldom a name where the sentence read it as a word.
    std::vector<std::u16string> entries, names;
    const std::u16string_view surface = seen.substr(from, to - from);
    if (ContainsKanji(surface))
        for (std::size_t at = 0; at <= first; ++at)
            for (const mecab_node_t* node = mecab.lattice_get_begin_nodes(lattice.get(), at); node; node = node->bnext)
                if (node->surface == utf8.data() + first && node->length == last - first && node->feature) {
                    const Entry entry = EntryOfFeatures(parts.format, node->feature, katakana);
                    if (entry.reading.empty()) continue;
                    AddOnce(entry.part == Part::ProperNoun ? names : entries, ReadMorpheme(surface, entry.reading));
                }
    const auto rank = [&](const std::u16string& reading) {
        return std::find(paths.begin(), paths.end(), reading) - paths.begin();
    };
    for (std::vector<std::u16string>* list : {&entries, &names})
        std::stable_sort(list->begin(), list->end(),
                         [&](const std::u16string& a, const std::u16string& b) { return rank(a) < rank(b); });

    std::vector<std::u16string> readings;
    if (ruby) readings.emplace_back(ruby->ruby.reading);
    if (!paths.empty()) AddOnce(readings, paths.front());
    const bool known = !entries.empty() || !names.empty();
    for (std::u16string& entry : entries) AddOnce(readings, std::move(entry));
    for (std::u16string& number : NumberReadings(seen, from, to)) AddOnce(readings, std::move(number));
    for (std::u16string& name : names) AddOnce(readings, std::move(name));
    // A word the dictionary has is not offered as pieces: 今日 as 今 + 日 (いまび) is no
    // reading of it. Only a word it lacks is, as the pieces are all there is to offer.
    if (!known)
        for (std::u16string& reading : paths) AddOnce(readings, std::move(reading));
    for (std::u16string& reading : readings) candidates.push_back({word, std::move(reading)});
    const auto add = [&](std::size_t a, std::size_t b, std::u16string reading) {
        Candidate candidate{inText(a, b), std::move(reading)};
        if (candidates.size() < kMostReadings &&
            std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(std::move(candidate));
    };

    // Stretches of the best reading's words that hold the word, as the word lists read them.
    if (lexicon && !ruby)
        for (std::size_t i = 0; i < best.size() && best[i].start <= from; ++i)
            for (std::size_t j = i + 1; j <= best.size() && j - i <= kMostPiecesOfAStretch; ++j) {
                const std::size_t a = best[i].start, b = best[j - 1].end();
                if (b < to || (j > i + 1 && best[j - 1].start != best[j - 2].end())) continue;
                if (b - a > lexicon->longest()) break;
                const std::optional<std::u16string> asRead = ReadingWithin(seen, bestRuled, a, b);
                for (const std::u16string_view reading : lexicon->Readings(seen.substr(a, b - a)))
                    if (std::u16string read = ReadMorpheme(seen.substr(a, b - a), reading); read != asRead)
                        add(a, b, std::move(read));
            }

    // The word cut in two, last: where it swallowed the end of one word and the start of
    // the next, or two words (各|行 かくぎょう, not 各行 かくこう), the sentence reads
    // otherwise around the cut; of a word that is one (今日), the pieces are seldom right.
    if (!ruby)
        for (std::size_t cut = from + 1; cut < to && candidates.size() < kMostReadings; ++cut) {
            if (utf::IsLowSurrogate(seen[cut])) continue;
            std::string cutUtf8;
            utf::AppendUtf8(seen.substr(0, cut), cutUtf8);
            const std::size_t cutAt[] = {cutUtf8.size()};
            utf::AppendUtf8(seen.substr(cut), cutUtf8);
            const auto cutLattice = newLattice();
            parts.parse(cutLattice.get(), cutUtf8, MECAB_ONE_BEST, cutAt);
            std::vector<Word> cutWords;
            parts.readPath(cutLattice.get(), cutUtf8, seen, lexicon, cutWords, scratch);
            const auto [a, b] = CommonEdges(bestRuled, cutWords, from, to);
            const std::optional<std::u16string> reading = ReadingWithin(seen, cutWords, a, b);
            if (reading && reading != ReadingWithin(seen, bestRuled, a, b)) add(a, b, *reading);
        }
    if (candidates.size() > kMostReadings) candidates.resize(kMostReadings);
    return candidates;
}

}  // namespace reading
