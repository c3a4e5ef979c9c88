#include "kanji_reader.h"

#include "mecab_library_loader.h"
#include "morpheme_reading.h"
#include "run_cut.h"
#include "utf_conversion.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace reading {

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

}  // namespace

namespace {

std::string Summary(DictionaryError::Cause cause, const std::string& detail) {
    switch (cause) {
    case DictionaryError::Cause::Missing: return "dictionary missing: " + detail;
    case DictionaryError::Cause::Broken: return "dictionary broken: " + detail;
    case DictionaryError::Cause::Unsupported: return "dictionary not supported: " + detail;
    }
    return detail;
}

}  // namespace

DictionaryError::DictionaryError(Cause cause, std::string file, std::string detail)
    : std::runtime_error(Summary(cause, detail)), cause_(cause), file_(std::move(file)), detail_(std::move(detail)) {}

bool DictionaryError::packaged() const {
    return file_.starts_with("/usr/") || file_.starts_with("/var/lib/mecab/");
}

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
};

KanjiReader::KanjiReader(const std::string& dictionaryFolder)
    : mecab_(std::make_unique<MeCabParts>(detail::LoadedMeCabLibrary())) {
    const detail::MeCabLibrary& mecab = mecab_->mecab;
    std::vector<std::string> arguments{"mazeko"};
    if (!dictionaryFolder.empty()) arguments.insert(arguments.end(), {"-d", dictionaryFolder});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    mecab_->model = mecab.model_new(int(argv.size()), argv.data());
    if (!mecab_->model) throw LoadError(mecab.strerror(nullptr));
    const mecab_dictionary_info_t* info = mecab.model_dictionary_info(mecab_->model);
    const std::string file = info && info->filename ? info->filename : "";
    if (!info || !info->charset || !IsUtf8Name(info->charset))
        throw DictionaryError(DictionaryError::Cause::Unsupported, file,
                              "not in UTF-8 but in " + std::string(info && info->charset ? info->charset : "?"));
    mecab_->tagger = mecab.model_new_tagger(mecab_->model);
    mecab_->lattice = mecab.model_new_lattice(mecab_->model);
    if (!mecab_->tagger || !mecab_->lattice) throw LoadError(mecab.strerror(nullptr));
    // Another dictionary keeps its readings in another field, or none.
    if (Read(u"東京") != u"とうきょう")
        throw DictionaryError(DictionaryError::Cause::Unsupported, file, "it gives no IPADIC readings");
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
        while (!run.empty()) {
            const std::size_t length = run.size() > kLongestRun ? CutPoint(run, kLongestRun) : run.size();
            const std::u16string_view piece = run.substr(0, length);
            if (ContainsKanji(piece))
                readRun(piece, out);
            else
                out += piece;
            run.remove_prefix(length);
        }
        if (end < text.size()) out += text[end++];
        i = end;
    }
}

// Works from the nodes' places in the run, not from MeCab's printed output, which drops
// the blanks before a morpheme: what lies between the morphemes that change is copied.
void KanjiReader::readRun(std::u16string_view run, std::u16string& out) {
    utf8_.clear();
    detail::AppendUtf8(run, utf8_);
    const detail::MeCabLibrary& mecab = mecab_->mecab;
    mecab_lattice_t* const lattice = mecab_->lattice;
    mecab.lattice_set_sentence2(lattice, utf8_.data(), utf8_.size());
    if (!mecab.parse_lattice(mecab_->tagger, lattice)) {
        const char* error = mecab.lattice_strerror(lattice);
        throw std::runtime_error(std::string("MeCab: ") + (error ? error : ""));
    }

    std::size_t copiedBytes = 0;  // of utf8_
    std::size_t copiedUnits = 0;  // of run
    std::u16string surface, katakana;
    for (const mecab_node_t* node = mecab.lattice_get_bos_node(lattice); node; node = node->next) {
        if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE) continue;
        const std::string_view bytes(node->surface, node->length);
        // Every kanji's UTF-8 starts with a byte of E3 or above.
        if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE3; }))
            continue;
        surface.clear();
        detail::AppendUtf16(bytes, surface);
        if (!ContainsKanji(surface)) continue;
        const std::string_view field = ReadingField(node->feature ? node->feature : "");
        katakana.clear();
        detail::AppendUtf16(field, katakana);
        const std::optional<std::u16string> hiragana = HiraganaReading(katakana);
        if (!hiragana) continue;

        const std::size_t start = std::size_t(node->surface - utf8_.data());
        const std::size_t before = Utf16Length(std::string_view(utf8_).substr(copiedBytes, start - copiedBytes));
        out += run.substr(copiedUnits, before);
        out += ReadMorpheme(surface, *hiragana);
        copiedBytes = start + node->length;
        copiedUnits += before + surface.size();
    }
    out += run.substr(copiedUnits);
}

}  // namespace reading
