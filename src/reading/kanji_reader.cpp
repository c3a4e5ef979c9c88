#include "kanji_reader.h"

#include "counter_reading.h"
#include "dictionary_format.h"
#include "mecab_library_loader.h"
#include "morpheme_reading.h"
#include "run_cut.h"
#include "utf_conversion.h"
#include "word.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

namespace reading {

namespace {

// MeCab words its errors "param.cpp(69) [ifs] no such file ...": the reason is the end.
std::string ReasonOf(const char* error) {
    std::string reason = error ? error : "";
    if (const std::size_t bracket = reason.find("] "); bracket != std::string::npos && reason.find('(') < bracket)
        reason.erase(0, bracket + 2);
    return reason;
}

bool IsUtf8Name(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "utf-8" || name == "utf8";
}

// Characters that MeCab never sees: line breaks of every kind, NUL (MeCab's strings end
// there) and unpaired surrogates (not text it can take).
bool SeparatesRuns(std::u16string_view text, std::size_t i) {
    const char16_t u = text[i];
    if (u == u'\n' || u == u'\r' || u == u'\0' || u == u'\u2028' || u == u'\u2029') return true;
    if (detail::IsHighSurrogate(u)) return i + 1 == text.size() || !detail::IsLowSurrogate(text[i + 1]);
    if (detail::IsLowSurrogate(u)) return i == 0 || !detail::IsHighSurrogate(text[i - 1]);
    return false;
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

// A sentence whose words every Japanese dictionary holds, to see how it lays them out.
constexpr std::string_view kProbe = "日本の東京で漢字を読む";

std::string SystemDictionaryFile(const mecab_dictionary_info_t* info) {
    for (; info; info = info->next)
        if (info->type == MECAB_SYS_DIC && info->filename) return info->filename;
    return "?";
}

}  // namespace

DictionaryMissing::DictionaryMissing(std::string detail, Cause cause)
    : std::runtime_error(cause == Cause::Unsupported
                             ? "この辞書では漢字の読みがわかりません。使える辞書は IPADIC（パッケージ " +
                                   std::string(kDictionaryPackage) + "）と UniDic です（" + detail + "）"
                             : "漢字の読みに使う辞書を読み込めません。パッケージ " + std::string(kDictionaryPackage) +
                                   " をインストールしてください（" + detail + "）"),
      detail_(std::move(detail)),
      cause_(cause) {}

struct KanjiReader::MeCabParts {
    explicit MeCabParts(const detail::MeCabLibrary& library) : mecab(library) {}
    ~MeCabParts() {
        if (lattice) mecab.lattice_destroy(lattice);
        if (tagger) mecab.destroy(tagger);
        if (model) mecab.model_destroy(model);
    }
    MeCabParts(const MeCabParts&) = delete;
    MeCabParts& operator=(const MeCabParts&) = delete;

    const detail::MeCabLibrary& mecab;
    mecab_model_t* model = nullptr;
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;
    DictionaryFormat format{};
};

// A stretch of text as MeCab is given it: without its default-ignorable characters, each
// unit of which remembers where it stood.
struct KanjiReader::Stretch {
    std::u16string_view text;
    std::u16string clean;               // empty when `text` holds none of them
    std::vector<std::size_t> origin;    // of each unit of `clean`, then text.size()
    std::vector<Word> words;            // in units of what MeCab read

    std::u16string_view read() const { return clean.empty() && origin.empty() ? text : std::u16string_view(clean); }
    std::size_t start(std::size_t at) const { return origin.empty() ? at : origin[at]; }
    // Where a word that ends at `at` ends in the text: its variation selectors go with it.
    std::size_t end(std::size_t at) const {
        if (origin.empty()) return at;
        std::size_t end = origin[at - 1] + 1;
        while (end < text.size() && IsVariationSelector(detail::CodePointAt(text, end)))
            end += detail::CodePointAt(text, end) > 0xFFFF ? 2 : 1;
        return end;
    }

    explicit Stretch(std::u16string_view piece) : text(piece) {
        bool any = false;
        for (std::size_t i = 0; i < piece.size() && !any; ++i) any = IsDefaultIgnorable(detail::CodePointAt(piece, i));
        if (!any) return;
        clean.reserve(piece.size());
        origin.reserve(piece.size() + 1);
        for (std::size_t i = 0; i < piece.size();) {
            const char32_t c = detail::CodePointAt(piece, i);
            const std::size_t units = c > 0xFFFF ? 2 : 1;
            if (!IsDefaultIgnorable(c))
                for (std::size_t k = 0; k < units; ++k) {
                    clean += piece[i + k];
                    origin.push_back(i + k);
                }
            i += units;
        }
        origin.push_back(piece.size());
    }

    // Calls read(word) for each word up to `upTo` (in units of what MeCab read) that holds
    // a kanji and has a reading, with the word's place in the text and what replaces it;
    // returns how much of the text that is.
    template <typename Read>
    std::size_t forEachRead(std::size_t upTo, Read&& read) const {
        const std::u16string_view seen = this->read();
        for (const Word& word : words) {
            if (word.end() > upTo) break;
            if (word.reading.empty()) continue;
            const std::u16string_view surface = seen.substr(word.start, word.length);
            if (!ContainsKanji(surface)) continue;
            const std::size_t from = start(word.start);
            read(Word{from, end(word.end()) - from, ReadMorpheme(surface, word.reading)});
        }
        return upTo == seen.size() ? text.size() : start(upTo);
    }

    // The text up to `upTo` with its words read; returns how much of the text that is.
    std::size_t compose(std::size_t upTo, std::u16string& out) const {
        std::size_t copied = 0;
        const std::size_t to = forEachRead(upTo, [&](const Word& word) {
            out += text.substr(copied, word.start - copied);
            out += word.reading;
            copied = word.end();
        });
        out += text.substr(copied, to - copied);
        return to;
    }
};

KanjiReader::KanjiReader(const std::string& dictionaryFolder)
    : mecab_(std::make_unique<MeCabParts>(detail::LoadedMeCabLibrary())) {
    const detail::MeCabLibrary& mecab = mecab_->mecab;
    std::vector<std::string> arguments{"mazeko"};
    if (!dictionaryFolder.empty()) arguments.insert(arguments.end(), {"-d", dictionaryFolder});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    mecab_->model = mecab.model_new(int(argv.size()), argv.data());
    if (!mecab_->model) throw DictionaryMissing(ReasonOf(mecab.strerror(nullptr)));
    const mecab_dictionary_info_t* info = mecab.model_dictionary_info(mecab_->model);
    if (!info || !info->charset || !IsUtf8Name(info->charset))
        throw DictionaryMissing("the dictionary is not in UTF-8: " + std::string(info && info->charset ? info->charset : "?"));
    mecab_->tagger = mecab.model_new_tagger(mecab_->model);
    mecab_->lattice = mecab.model_new_lattice(mecab_->model);
    if (!mecab_->tagger || !mecab_->lattice) throw DictionaryMissing(ReasonOf(mecab.strerror(nullptr)));

    // Which field holds the reading is told by how many fields the words have: the most
    // common count among the words of a sentence that every dictionary holds.
    mecab.lattice_set_sentence2(mecab_->lattice, kProbe.data(), kProbe.size());
    if (!mecab.parse_lattice(mecab_->tagger, mecab_->lattice)) throw DictionaryMissing(ReasonOf(mecab.lattice_strerror(mecab_->lattice)));
    std::map<std::size_t, int> counts;
    for (const mecab_node_t* node = mecab.lattice_get_bos_node(mecab_->lattice); node; node = node->next)
        if (node->stat == MECAB_NOR_NODE && node->feature) ++counts[FeatureFieldCount(node->feature)];
    const auto common = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::string file = SystemDictionaryFile(info);
    if (common == counts.end())
        throw DictionaryMissing(file + ": none of the words of a Japanese sentence is in it",
                                DictionaryMissing::Cause::Unsupported);
    const std::optional<DictionaryFormat> format = FormatOfFeatures(common->first);
    if (!format)
        throw DictionaryMissing(file + ": its words have " + std::to_string(common->first) + " features",
                                DictionaryMissing::Cause::Unsupported);
    mecab_->format = *format;
}

KanjiReader::~KanjiReader() = default;

std::u16string KanjiReader::Read(std::u16string_view text) {
    std::u16string out;
    Read(text, out);
    return out;
}

void KanjiReader::Read(std::u16string_view text, std::u16string& out) {
    out.reserve(out.size() + text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && !SeparatesRuns(text, end)) ++end;
        std::u16string_view run = text.substr(i, end - i);
        while (run.size() > kLongestRun) run.remove_prefix(ReadLongRunHead(run, out));
        readPiece(run, out);
        if (end < text.size()) out += text[end++];
        i = end;
    }
}

std::size_t KanjiReader::ReadLongRunHead(std::u16string_view run, std::u16string& out) {
    if (const std::size_t phrase = PhraseEnd(run, kLongestRun)) {
        readPiece(run.substr(0, phrase), out);
        return phrase;
    }
    // No blank: the words of the whole window, of which those well before its end are
    // the words of the line.
    const std::size_t window = detail::IsHighSurrogate(run[kLongestRun - 1]) ? kLongestRun - 1 : kLongestRun;
    Stretch stretch(run.substr(0, window));
    analyse(stretch);
    const std::size_t seen = stretch.read().size();
    std::size_t cut = 0;
    for (const Word& word : stretch.words) {
        if (word.end() + kCutOverlap > seen) break;
        cut = word.end();
    }
    // A single word as long as the window (one kind of character MeCab does not know)
    // ends at a word boundary that MeCab found at all.
    if (cut == 0)
        for (const Word& word : stretch.words)
            if (word.end() < seen) cut = word.end();
    if (cut == 0) cut = seen;
    return stretch.compose(cut, out);
}

void KanjiReader::readPiece(std::u16string_view piece, std::u16string& out) {
    if (!ContainsKanji(piece)) {
        out += piece;
        return;
    }
    Stretch stretch(piece);
    analyse(stretch);
    stretch.compose(stretch.read().size(), out);
}

// Works from the nodes' places in the stretch, not from MeCab's printed output, which
// drops the blanks before a morpheme.
void KanjiReader::analyse(Stretch& stretch) {
    const std::u16string_view text = stretch.read();
    utf8_.clear();
    detail::AppendUtf8(text, utf8_);
    const detail::MeCabLibrary& mecab = mecab_->mecab;
    mecab_lattice_t* const lattice = mecab_->lattice;
    mecab.lattice_set_sentence2(lattice, utf8_.data(), utf8_.size());
    if (!mecab.parse_lattice(mecab_->tagger, lattice)) {
        const char* error = mecab.lattice_strerror(lattice);
        throw std::runtime_error(std::string("MeCab: ") + (error ? error : ""));
    }

    std::vector<Word>& words = stretch.words;
    words.clear();
    std::size_t doneBytes = 0;  // of utf8_
    std::size_t doneUnits = 0;  // of text
    for (const mecab_node_t* node = mecab.lattice_get_bos_node(lattice); node; node = node->next) {
        if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE) continue;
        const std::string_view bytes(node->surface, node->length);
        const std::size_t startByte = std::size_t(node->surface - utf8_.data());
        const std::size_t start = doneUnits + Utf16Length(std::string_view(utf8_).substr(doneBytes, startByte - doneBytes));
        const std::size_t length = Utf16Length(bytes);
        doneBytes = startByte + bytes.size();
        doneUnits = start + length;
        Word& word = words.emplace_back(Word{start, length, {}});
        // Every kanji's UTF-8 starts with a byte of E3 or above.
        if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE3; }))
            continue;
        if (!ContainsKanji(text.substr(start, length)) || !node->feature) continue;
        const std::optional<std::string_view> field = FeatureField(node->feature, mecab_->format.readingField);
        if (!field || *field == "*") continue;
        katakana_.clear();
        detail::AppendUtf16(*field, katakana_);
        if (std::optional<std::u16string> hiragana = HiraganaReading(katakana_)) word.reading = std::move(*hiragana);
    }
    ReadNumbers(text, words);
}

}  // namespace reading
