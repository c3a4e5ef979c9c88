#include "mecab_parts.h"

#include "morpheme_reading.h"
#include "reading/kanji_reader.h"
#include "utf/code_points.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <vector>

namespace reading::detail {

namespace {

// MeCab words its errors as a trace of where it failed, each step "file.cpp(69) [check] ",
// the innermost last: "viterbi.cpp(50) [...] dictionary.cpp(82) [...] dictionary file is
// broken: /path/sys.dic". The reason is what follows the last step.
std::string ReasonOf(const char* error) {
    std::string reason = error ? error : "";
    std::size_t from = 0;
    for (std::size_t at = reason.find(") ["); at != std::string::npos; at = reason.find(") [", at + 1)) {
        const std::size_t close = reason.find("] ", at);
        if (close == std::string::npos) break;
        from = close + 2;
    }
    reason.erase(0, from);
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) reason.pop_back();
    return reason;
}

// MeCab ends each reason about a file with ": /path".
std::string FileOf(const std::string& reason) {
    const std::size_t colon = reason.rfind(": /");
    return colon == std::string::npos ? std::string() : reason.substr(colon + 2);
}

// A dictionary folder without its dicrc is no dictionary at all; any other file that is
// missing or cannot be read leaves a dictionary that is there but damaged.
DictionaryError LoadError(const char* error) {
    const std::string reason = ReasonOf(error);
    const std::string file = FileOf(reason);
    // dicrc, or MeCab's own rc file
    const bool missing = reason.starts_with("no such file or directory") && (file.empty() || file.ends_with("rc"));
    return DictionaryError(missing ? DictionaryError::Cause::Missing : DictionaryError::Cause::Broken, file, reason);
}

// A sentence whose words every Japanese dictionary holds, to see how it lays them out.
constexpr std::string_view kProbe = "日本の東京で漢字を読む";

std::string SystemDictionaryFile(const mecab_dictionary_info_t* info) {
    for (; info; info = info->next)
        if (info->type == MECAB_SYS_DIC && info->filename) return info->filename;
    return {};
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

}  // namespace

bool SeparatesRuns(std::u16string_view text, std::size_t i) {
    const char16_t u = text[i];
    if (u == u'\n' || u == u'\r' || u == u'\0' || u == u'\u2028' || u == u'\u2029') return true;
    if (utf::IsHighSurrogate(u)) return !utf::IsPairAt(text, i);
    if (utf::IsLowSurrogate(u)) return i == 0 || !utf::IsPairAt(text, i - 1);
    return false;
}

MeCabParts::MeCabParts(const std::string& dictionaryFolder) : mecab(LoadedMeCabLibrary()) {
    std::vector<std::string> arguments{"mazeko"};
    if (!dictionaryFolder.empty()) arguments.insert(arguments.end(), {"-d", dictionaryFolder});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    model = mecab.model_new(int(argv.size()), argv.data());
    if (!model) throw LoadError(mecab.strerror(nullptr));
    modelOwner = std::shared_ptr<mecab_model_t>(model, mecab.model_destroy);
    const mecab_dictionary_info_t* info = mecab.model_dictionary_info(model);
    const std::string file = SystemDictionaryFile(info);
    if (!info || !info->charset || !utf::IsUtf8Name(info->charset))
        throw DictionaryError(DictionaryError::Cause::Unsupported, file,
                              "not in UTF-8 but in " + std::string(info && info->charset ? info->charset : "?"));
    tagger = mecab.model_new_tagger(model);
    lattice = mecab.model_new_lattice(model);
    if (!tagger || !lattice) throw LoadError(mecab.strerror(nullptr));

    // Which field holds the reading is told by how many fields the words have: the most
    // common count among the words of a sentence that every dictionary holds.
    mecab.lattice_set_sentence2(lattice, kProbe.data(), kProbe.size());
    if (!mecab.parse_lattice(tagger, lattice)) throw LoadError(mecab.lattice_strerror(lattice));
    std::map<std::size_t, int> counts;
    for (const mecab_node_t* node = mecab.lattice_get_bos_node(lattice); node; node = node->next)
        if (node->stat == MECAB_NOR_NODE && node->feature) ++counts[FeatureFieldCount(node->feature)];
    const auto common = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (common == counts.end())
        throw DictionaryError(DictionaryError::Cause::Unsupported, file, "none of the words of a Japanese sentence is in it");
    const std::optional<DictionaryFormat> found = FormatOfFeatures(common->first);
    if (!found)
        throw DictionaryError(DictionaryError::Cause::Unsupported, file,
                              "its words have " + std::to_string(common->first) + " features");
    format = *found;
}

MeCabParts::MeCabParts(const MeCabParts& same)
    : mecab(same.mecab), modelOwner(same.modelOwner), model(same.model), format(same.format) {
    tagger = mecab.model_new_tagger(model);
    lattice = mecab.model_new_lattice(model);
    if (!tagger || !lattice) {
        if (lattice) mecab.lattice_destroy(lattice);
        if (tagger) mecab.destroy(tagger);
        throw LoadError(mecab.strerror(nullptr));
    }
}

MeCabParts::~MeCabParts() {
    if (lattice) mecab.lattice_destroy(lattice);
    if (tagger) mecab.destroy(tagger);
}

void MeCabParts::parse(mecab_lattice_t* into, std::string_view utf8, int requestType,
                       std::initializer_list<std::size_t> boundaries) const {
    mecab.lattice_set_request_type(into, requestType);
    mecab.lattice_set_sentence2(into, utf8.data(), utf8.size());
    for (const std::size_t boundary : boundaries)
        mecab.lattice_set_boundary_constraint(into, boundary, MECAB_TOKEN_BOUNDARY);
    if (!mecab.parse_lattice(tagger, into)) {
        const char* error = mecab.lattice_strerror(into);
        throw std::runtime_error(std::string("MeCab: ") + (error ? error : ""));
    }
}

std::optional<std::u16string> MeCabParts::dictionaryReading(const char* feature, std::u16string& katakana) const {
    if (!feature) return std::nullopt;
    const std::optional<std::string_view> field = FeatureField(feature, format.readingField);
    if (!field || *field == "*") return std::nullopt;
    katakana.clear();
    utf::AppendUtf16(*field, katakana);
    return HiraganaReading(katakana);
}

// Works from the nodes' places in the sentence, not from MeCab's printed output, which
// drops the blanks before a morpheme.
void MeCabParts::pathWords(mecab_lattice_t* lattice, std::string_view utf8, std::u16string_view text,
                           std::vector<Word>& words, std::u16string& katakana) const {
    words.clear();
    std::size_t doneBytes = 0;  // of utf8
    std::size_t doneUnits = 0;  // of text
    for (const mecab_node_t* node = mecab.lattice_get_bos_node(lattice); node; node = node->next) {
        if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE) continue;
        const std::string_view bytes(node->surface, node->length);
        const std::size_t startByte = std::size_t(node->surface - utf8.data());
        const std::size_t start = doneUnits + Utf16Length(utf8.substr(doneBytes, startByte - doneBytes));
        const std::size_t length = Utf16Length(bytes);
        doneBytes = startByte + bytes.size();
        doneUnits = start + length;
        Word& word = words.emplace_back(Word{start, length, {}});
        // Every kanji's UTF-8 starts with a byte of E3 or above.
        if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE3; }))
            continue;
        if (!ContainsKanji(text.substr(start, length))) continue;
        if (std::optional<std::u16string> hiragana = dictionaryReading(node->feature, katakana))
            word.reading = std::move(*hiragana);
    }
}

}  // namespace reading::detail
