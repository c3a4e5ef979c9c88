#include "reading/word_reader.h"

#include "mecab_parts.h"
#include "morpheme_reading.h"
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
// has no reading.
std::optional<std::u16string> ReadingWithin(std::u16string_view text, const std::vector<Word>& words, std::size_t from,
                                            std::size_t to) {
    std::u16string reading;
    std::size_t copied = from;
    for (const Word& word : words) {
        if (word.start < from) continue;
        if (word.start >= to) break;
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

}  // namespace

std::optional<TextSpan> WordReader::KanjiWordAt(std::u16string_view text, std::size_t position) {
    position = std::min(position, text.size());
    const TextSpan sentence = SentenceAround(text, position, position);
    const std::size_t caret = position - sentence.start;
    std::optional<TextSpan> endingThere;
    for (const Word& word : reader_.Words(text.substr(sentence.start, sentence.length), true)) {
        if (word.start > caret) break;
        if (word.end() < caret) continue;
        const TextSpan span{sentence.start + word.start, word.length};
        if (word.end() > caret) return span;
        endingThere = span;
    }
    return endingThere;
}

std::vector<std::u16string> WordReader::Readings(std::u16string_view text, TextSpan word) {
    std::vector<std::u16string> readings;
    if (word.length == 0 || word.start + word.length > text.size()) return readings;
    for (std::size_t i = word.start; i < word.start + word.length; ++i)
        if (SeparatesRuns(text, i)) return readings;
    const TextSpan sentence = SentenceAround(text, word.start, word.start + word.length);

    // The sentence as KanjiReader gives it to MeCab, and the word's place in it.
    std::u16string clean;
    std::vector<std::size_t> origin;
    DropDefaultIgnorable(text.substr(sentence.start, sentence.length), clean, origin);
    const std::u16string_view seen = origin.empty() ? text.substr(sentence.start, sentence.length) : clean;
    const auto place = [&](std::size_t at) {
        at -= sentence.start;
        return origin.empty() ? at : std::size_t(std::lower_bound(origin.begin(), origin.end(), at) - origin.begin());
    };
    const std::size_t from = place(word.start);
    const std::size_t to = place(word.start + word.length);
    if (from == to) return readings;
    std::string utf8;
    utf::AppendUtf8(seen.substr(0, from), utf8);
    const std::size_t first = utf8.size();
    utf::AppendUtf8(seen.substr(from, to - from), utf8);
    const std::size_t last = utf8.size();
    utf::AppendUtf8(seen.substr(to), utf8);

    // A lattice of its own: the constraints and the paths stay with it.
    const detail::MeCabParts& parts = *reader_.mecab_;
    const detail::MeCabLibrary& mecab = parts.mecab;
    const std::unique_ptr<mecab_lattice_t, void (*)(mecab_lattice_t*)> lattice(mecab.model_new_lattice(parts.model),
                                                                                 mecab.lattice_destroy);
    if (!lattice) throw std::bad_alloc();
    parts.parse(lattice.get(), utf8, MECAB_NBEST, {first, last});

    // The word's reading on each path, numbers and counters read as KanjiReader reads
    // them, unless a number and its counter read together reach across the word's edge:
    // then its own morphemes as the dictionary reads them.
    std::vector<std::u16string> paths;  // the word's readings by the rank of their paths
    std::vector<Word> words, ruled;
    std::u16string katakana;
    detail::PathScratch scratch;
    for (int path = 0; path < kPathsLookedAt; ++path) {
        parts.pathWords(lattice.get(), utf8, seen, words, katakana);
        parts.readPath(lattice.get(), utf8, seen, reader_.lexicon_.get(), ruled, scratch);
        const bool across = std::any_of(ruled.begin(), ruled.end(), [&](const Word& w) {
            return (w.start < from && w.end() > from) || (w.start < to && w.end() > to);
        });
        if (std::optional<std::u16string> reading = ReadingWithin(seen, across ? words : ruled, from, to))
            AddOnce(paths, std::move(*reading));
        if (!mecab.lattice_next(lattice.get())) break;
    }

    // The dictionary's entries for exactly the word; a node's place in the lattice counts
    // the blanks before it.
    std::vector<std::u16string> entries;
    const std::u16string_view surface = seen.substr(from, to - from);
    if (ContainsKanji(surface))
        for (std::size_t at = 0; at <= first; ++at)
            for (const mecab_node_t* node = mecab.lattice_get_begin_nodes(lattice.get(), at); node; node = node->bnext)
                if (node->surface == utf8.data() + first && node->length == last - first)
                    if (std::optional<std::u16string> hiragana = parts.dictionaryReading(node->feature, katakana))
                        AddOnce(entries, ReadMorpheme(surface, *hiragana));
    const auto rank = [&](const std::u16string& reading) {
        return std::find(paths.begin(), paths.end(), reading) - paths.begin();
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const std::u16string& a, const std::u16string& b) { return rank(a) < rank(b); });

    if (!paths.empty()) readings.push_back(paths.front());
    for (std::u16string& entry : entries) AddOnce(readings, std::move(entry));
    // A word the dictionary has is not offered as pieces: 今日 as 今 + 日 (いまび) is no
    // reading of it. Only a word it lacks is, as the pieces are all there is to offer.
    if (entries.empty())
        for (std::u16string& reading : paths) AddOnce(readings, std::move(reading));
    if (readings.size() > kMostReadings) readings.resize(kMostReadings);
    return readings;
}

}  // namespace reading
