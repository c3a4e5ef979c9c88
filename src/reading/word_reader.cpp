#include "word_reader.h"

#include "kanji_reader.h"
#include "mecab_library_loader.h"
#include "morpheme_reading.h"
#include "run_cut.h"
#include "utf_conversion.h"

#include <algorithm>
#include <stdexcept>

namespace reading {

namespace {

// The next-best readings of a sentence looked through for one word's other readings: the
// sentence's other words vary too, so a few dozen are needed to vary the one word.
constexpr int kPathsLookedAt = 40;
// How far from a word its sentence is looked for: MeCab's choice for a word depends on
// its neighbours, not on the far end of a long line.
constexpr std::size_t kSentenceReach = 512;

// As KanjiReader cuts a text into runs: what MeCab never sees.
bool SeparatesRuns(std::u16string_view text, std::size_t i) {
    const char16_t u = text[i];
    if (u == u'\n' || u == u'\r' || u == u'\0' || u == u'\u2028' || u == u'\u2029') return true;
    if (detail::IsHighSurrogate(u)) return i + 1 == text.size() || !detail::IsLowSurrogate(text[i + 1]);
    if (detail::IsLowSurrogate(u)) return i == 0 || !detail::IsHighSurrogate(text[i - 1]);
    return false;
}

bool EndsSentence(char16_t u) {
    return u == u'。' || u == u'．' || u == u'！' || u == u'？' || u == u'!' || u == u'?';
}

// The sentence that holds text[start, end): up to the line's ends, the sentence ends around
// it, or kSentenceReach units on either side, never inside a surrogate pair.
TextSpan SentenceAround(std::u16string_view text, std::size_t start, std::size_t end) {
    std::size_t from = start;
    while (from > 0 && start - from < kSentenceReach && !SeparatesRuns(text, from - 1) && !EndsSentence(text[from - 1]))
        --from;
    if (from > 0 && detail::IsLowSurrogate(text[from]) && !SeparatesRuns(text, from)) ++from;
    std::size_t to = end;
    while (to < text.size() && to - end < kSentenceReach && !SeparatesRuns(text, to))
        if (EndsSentence(text[to++])) break;
    if (to < text.size() && to > end && detail::IsLowSurrogate(text[to]) && !SeparatesRuns(text, to)) --to;
    return {from, to - from};
}

// UTF-16 units of a stretch of UTF-8: one a character, two for those beyond the BMP.
std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

bool IsWord(const mecab_node_t* node) { return node->stat == MECAB_NOR_NODE || node->stat == MECAB_UNK_NODE; }

// The morpheme as it reads, as KanjiReader replaces it: nothing when it holds no kanji or
// the dictionary gives it no reading.
std::optional<std::u16string> MorphemeReading(const mecab_node_t* node) {
    const std::string_view bytes(node->surface, node->length);
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE3; }))
        return std::nullopt;
    std::u16string surface;
    detail::AppendUtf16(bytes, surface);
    if (!ContainsKanji(surface)) return std::nullopt;
    std::u16string katakana;
    detail::AppendUtf16(ReadingField(node->feature ? node->feature : ""), katakana);
    const std::optional<std::u16string> hiragana = HiraganaReading(katakana);
    if (!hiragana) return std::nullopt;
    return ReadMorpheme(surface, *hiragana);
}

void AddOnce(std::vector<std::u16string>& readings, std::u16string reading) {
    if (std::find(readings.begin(), readings.end(), reading) == readings.end()) readings.push_back(std::move(reading));
}

}  // namespace

std::u16string WithReadings(std::u16string_view text, const std::vector<ReadWord>& words) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const ReadWord& word : words) {
        out += text.substr(copied, word.start - copied);
        out += word.reading;
        copied = word.start + word.length;
    }
    out += text.substr(std::min(copied, text.size()));
    return out;
}

struct WordReader::MeCabParts {
    explicit MeCabParts(const detail::MeCabLibrary& library) : mecab(library) {}
    ~MeCabParts() {
        if (lattice) mecab.lattice_destroy(lattice);
        if (tagger) mecab.destroy(tagger);
        if (model) mecab.model_destroy(model);
    }
    MeCabParts(const MeCabParts&) = delete;
    MeCabParts& operator=(const MeCabParts&) = delete;

    // Reads `utf8` into `into`; `boundaries` are byte places where a word must start or end.
    void parse(mecab_lattice_t* into, const std::string& utf8, int requestType,
               std::initializer_list<std::size_t> boundaries = {}) const {
        mecab.lattice_set_request_type(into, requestType);
        mecab.lattice_set_sentence2(into, utf8.data(), utf8.size());
        for (const std::size_t boundary : boundaries)
            mecab.lattice_set_boundary_constraint(into, boundary, MECAB_TOKEN_BOUNDARY);
        if (!mecab.parse_lattice(tagger, into)) {
            const char* error = mecab.lattice_strerror(into);
            throw std::runtime_error(std::string("MeCab: ") + (error ? error : ""));
        }
    }

    const detail::MeCabLibrary& mecab;
    mecab_model_t* model = nullptr;
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;  // for one-best reading
    std::string utf8;
};

WordReader::WordReader(const std::string& dictionaryFolder) {
    // KanjiReader decides whether the dictionary is one whose readings it can take.
    { const KanjiReader check(dictionaryFolder); }
    mecab_ = std::make_unique<MeCabParts>(detail::LoadedMeCabLibrary());
    const detail::MeCabLibrary& mecab = mecab_->mecab;
    std::vector<std::string> arguments{"mazeko"};
    if (!dictionaryFolder.empty()) arguments.insert(arguments.end(), {"-d", dictionaryFolder});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    mecab_->model = mecab.model_new(int(argv.size()), argv.data());
    if (mecab_->model) mecab_->tagger = mecab.model_new_tagger(mecab_->model);
    if (mecab_->tagger) mecab_->lattice = mecab.model_new_lattice(mecab_->model);
    if (!mecab_->lattice) throw DictionaryMissing(mecab.strerror(nullptr) ? mecab.strerror(nullptr) : "");
}

WordReader::~WordReader() = default;

// The same runs and cuts as KanjiReader::Read, so that the words make up its result.
std::vector<ReadWord> WordReader::Words(std::u16string_view text) {
    std::vector<ReadWord> words;
    MeCabParts& parts = *mecab_;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && !SeparatesRuns(text, end)) ++end;
        std::size_t at = i;
        while (at < end) {
            const std::u16string_view rest = text.substr(at, end - at);
            const std::size_t length = rest.size() > kLongestRun ? CutPoint(rest, kLongestRun) : rest.size();
            const std::u16string_view piece = rest.substr(0, length);
            if (ContainsKanji(piece)) {
                parts.utf8.clear();
                detail::AppendUtf8(piece, parts.utf8);
                parts.parse(parts.lattice, parts.utf8, MECAB_ONE_BEST);
                std::size_t countedBytes = 0;
                std::size_t countedUnits = 0;
                for (const mecab_node_t* node = parts.mecab.lattice_get_bos_node(parts.lattice); node; node = node->next) {
                    if (!IsWord(node)) continue;
                    std::optional<std::u16string> reading = MorphemeReading(node);
                    if (!reading) continue;
                    const std::size_t start = std::size_t(node->surface - parts.utf8.data());
                    countedUnits += Utf16Length(std::string_view(parts.utf8).substr(countedBytes, start - countedBytes));
                    countedBytes = start;
                    const std::size_t units = Utf16Length(std::string_view(node->surface, node->length));
                    words.push_back({at + countedUnits, units, std::move(*reading)});
                }
            }
            at += length;
        }
        i = end < text.size() ? end + 1 : end;
    }
    return words;
}

std::optional<TextSpan> WordReader::KanjiWordAt(std::u16string_view text, std::size_t position) {
    position = std::min(position, text.size());
    const TextSpan sentence = SentenceAround(text, position, position);
    const std::u16string_view piece = text.substr(sentence.start, sentence.length);
    if (!ContainsKanji(piece)) return std::nullopt;
    MeCabParts& parts = *mecab_;
    parts.utf8.clear();
    detail::AppendUtf8(piece, parts.utf8);
    parts.parse(parts.lattice, parts.utf8, MECAB_ONE_BEST);
    const std::size_t caret = position - sentence.start;
    std::optional<TextSpan> endingThere;
    std::size_t countedBytes = 0;
    std::size_t countedUnits = 0;
    for (const mecab_node_t* node = parts.mecab.lattice_get_bos_node(parts.lattice); node; node = node->next) {
        if (!IsWord(node)) continue;
        const std::size_t start = std::size_t(node->surface - parts.utf8.data());
        countedUnits += Utf16Length(std::string_view(parts.utf8).substr(countedBytes, start - countedBytes));
        countedBytes = start;
        if (countedUnits > caret) break;
        const std::size_t units = Utf16Length(std::string_view(node->surface, node->length));
        if (countedUnits + units < caret) continue;
        if (!ContainsKanji(piece.substr(countedUnits, units))) continue;
        const TextSpan word{sentence.start + countedUnits, units};
        if (countedUnits + units > caret) return word;
        endingThere = word;
    }
    return endingThere;
}

std::vector<std::u16string> WordReader::Readings(std::u16string_view text, TextSpan word) {
    std::vector<std::u16string> readings;
    if (word.length == 0 || word.start + word.length > text.size()) return readings;
    for (std::size_t i = word.start; i < word.start + word.length; ++i)
        if (SeparatesRuns(text, i)) return readings;
    const TextSpan sentence = SentenceAround(text, word.start, word.start + word.length);
    const std::u16string_view piece = text.substr(sentence.start, sentence.length);
    std::string utf8;
    detail::AppendUtf8(piece.substr(0, word.start - sentence.start), utf8);
    const std::size_t first = utf8.size();
    detail::AppendUtf8(text.substr(word.start, word.length), utf8);
    const std::size_t last = utf8.size();
    detail::AppendUtf8(piece.substr(word.start + word.length - sentence.start), utf8);

    // A lattice of its own: the constraints and the paths stay with it.
    const detail::MeCabLibrary& mecab = mecab_->mecab;
    const std::unique_ptr<mecab_lattice_t, void (*)(mecab_lattice_t*)> lattice(
        mecab.model_new_lattice(mecab_->model), mecab.lattice_destroy);
    if (!lattice) throw std::bad_alloc();
    mecab_->parse(lattice.get(), utf8, MECAB_NBEST, {first, last});

    // The word's reading on the current path: its morphemes between the two boundaries,
    // blanks between them as written; nothing when one holding kanji has no reading.
    auto pathReading = [&]() -> std::optional<std::u16string> {
        std::u16string reading;
        std::size_t copied = first;
        for (const mecab_node_t* node = mecab.lattice_get_bos_node(lattice.get()); node; node = node->next) {
            if (!IsWord(node)) continue;
            const std::size_t start = std::size_t(node->surface - utf8.data());
            if (start < first) continue;
            if (start >= last) break;
            detail::AppendUtf16(std::string_view(utf8).substr(copied, start - copied), reading);
            const std::string_view surface(node->surface, node->length);
            if (std::optional<std::u16string> read = MorphemeReading(node))
                reading += *read;
            else if (std::u16string written; detail::AppendUtf16(surface, written), ContainsKanji(written))
                return std::nullopt;
            else
                reading += written;
            copied = start + node->length;
        }
        detail::AppendUtf16(std::string_view(utf8).substr(copied, last - copied), reading);
        return reading;
    };
    std::vector<std::u16string> paths;  // the word's readings by the rank of their paths
    for (int path = 0; path < kPathsLookedAt; ++path) {
        if (std::optional<std::u16string> reading = pathReading()) AddOnce(paths, std::move(*reading));
        if (!mecab.lattice_next(lattice.get())) break;
    }

    // The dictionary's entries for exactly the word; a node's place in the lattice counts
    // the blanks before it.
    std::vector<std::u16string> entries;
    for (std::size_t place = 0; place <= first; ++place)
        for (const mecab_node_t* node = mecab.lattice_get_begin_nodes(lattice.get(), place); node; node = node->bnext)
            if (node->surface == utf8.data() + first && node->length == last - first)
                if (std::optional<std::u16string> reading = MorphemeReading(node)) AddOnce(entries, std::move(*reading));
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
