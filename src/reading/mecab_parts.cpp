/*
 * Opens MeCab with a dictionary, works out how its word features are laid out, and turns parsed
 * sentences into words with readings. Construction loads the model, tries a temporary folder when
 * only the dicrc is wanting, and parses a probe sentence to fix the format that later readings
 * depend on. A caller then parses into a lattice and asks for the words of the path it holds, with
 * either the dictionary's plain readings or those adjusted for context, compounds and numbers.
 * Copies share the model but not the tagger or lattice.
 */
#include "mecab_parts.h"

#include "compound_reading.h"
#include "counter_reading.h"
#include "dictionary_check.h"

#include "morpheme_reading.h"
#include "reading/kanji_reader.h"
#include "utf/code_points.h"
#include "utf/text_position.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <stdexcept>
#include <vector>

namespace reading::detail {

namespace {

// The folder of a dictionary that MeCab could not open only for want of its dicrc, the
// first file it reads: Open JTalk's NAIST-jdic is installed without one.
std::optional<std::string> FolderWithoutDicrc(const std::string& reason) {
    const std::string file = FileOf(reason);
    constexpr std::string_view kDicrc = "/dicrc";
    if (!reason.starts_with("no such file or directory") || !file.ends_with(kDicrc)) return std::nullopt;
    std::string folder = file.substr(0, file.size() - kDicrc.size());
    struct stat info {};
    // A regular sys.dic shows that the folder does hold a compiled dictionary, so a mistyped
    // folder name is not taken for one that merely lacks its dicrc.
    if (::stat((folder + "/sys.dic").c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return folder;
}

// A dictionary folder of the process's own that stands in for one without a dicrc while
// MeCab opens it: a dicrc that says what MeCab must be told, and links to the
// dictionary's files. MeCab maps the files when it opens them, so the stand-in can go
// once it has.
class StandIn {
public:
    // path_ is set as soon as the folder exists, so the destructor removes it even when a later
    // step returns early.
    explicit StandIn(const std::string& folder) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mazeko-dictionary-XXXXXX";
        // mkdtemp writes the name it chose over the X's in place, so it needs the string's own
        // buffer.
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        char* real = ::realpath(folder.c_str(), nullptr);
        if (!real) return;
        const std::string target(real);
        std::free(real);
        if (DIR* dir = ::opendir(target.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                // Were an entry named dicrc linked here, the fopen below would follow the link and
                // write into the dictionary's own folder.
                if (name == "." || name == ".." || name == "dicrc") continue;
                if (::symlink((target + '/' + name).c_str(), (path_ + '/' + name).c_str()) == 0) made_.push_back(name);
            }
            ::closedir(dir);
        }
        if (std::FILE* dicrc = std::fopen((path_ + "/dicrc").c_str(), "w")) {
            std::fputs("bos-feature = BOS/EOS,*,*,*,*,*,*,*,*\n", dicrc);
            if (std::fclose(dicrc) == 0) made_.push_back("dicrc");
        }
    }
    // rmdir takes only an empty folder, so the entries go first. unlink removes the links
    // themselves and leaves the files they point to.
    ~StandIn() {
        for (const std::string& name : made_) ::unlink((path_ + '/' + name).c_str());
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    // A copy would delete the same folder a second time, perhaps while the other still needs it.
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    // Empty when it could not be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    // The names created in path_, which the destructor must remove.
    std::vector<std::string> made_;
};

// A sentence whose words every Japanese dictionary holds, to see how it lays them out.
constexpr std::string_view kProbe = "日本の東京で漢字を読む";

// The list may hold user dictionaries too, so the type is checked. The name serves the error
// messages; it is empty when no system dictionary is listed or info is null.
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
        // Continuation bytes (10xxxxxx) add nothing, and a lead byte of F0 or above adds a second
        // unit. 日 (E6 97 A5) gives 1, 𠮷 (F0 A0 AE B7) gives 2.
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

}  // namespace

// Either half of a proper pair returns false: the high half looks at the pair starting at i, the
// low half at the one starting at i - 1. `i` must be less than text.size().
bool SeparatesRuns(std::u16string_view text, std::size_t i) {
    const char16_t u = text[i];
    if (utf::EndsLine(u) || u == u'\0') return true;
    if (utf::IsHighSurrogate(u)) return !utf::IsPairAt(text, i);
    if (utf::IsLowSurrogate(u)) return i == 0 || !utf::IsPairAt(text, i - 1);
    return false;
}

// MeCab takes its options as main does, so the first argument stands for the program's name. All
// strings are in place before their pointers are taken, since growing the vector could move them.
mecab_model_t* MeCabParts::openModel(const std::string& dictionaryFolder) const {
    std::vector<std::string> arguments{"mazeko"};
    if (!dictionaryFolder.empty()) arguments.insert(arguments.end(), {"-d", dictionaryFolder});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return mecab.model_new(int(argv.size()), argv.data());
}

MeCabParts::MeCabParts(const std::string& dictionaryFolder) : mecab(LoadedMeCabLibrary()) {
    model = openModel(dictionaryFolder);
    if (!model) {
        // Copied before the second attempt, so that the diagnosis below gives the reason of the
        // first failure and not one about the temporary folder.
        const std::string error = mecab.strerror(nullptr) ? mecab.strerror(nullptr) : "";
        if (const std::optional<std::string> folder = FolderWithoutDicrc(ReasonOf(error.c_str()))) {
            // Must outlive openModel, which reads the folder; it is removed at the end of this
            // block.
            const StandIn standIn(*folder);
            if (!standIn.path().empty()) model = openModel(standIn.path());
        }
        if (!model) throw DiagnoseLoadFailure(dictionaryFolder, error.c_str());
    }
    // Owned from here on, so a throw further down still destroys the model.
    modelOwner = std::shared_ptr<mecab_model_t>(model, mecab.model_destroy);
    const mecab_dictionary_info_t* info = mecab.model_dictionary_info(model);
    const std::string file = SystemDictionaryFile(info);
    if (!info || !info->charset || !utf::IsUtf8Name(info->charset))
        throw DictionaryError(DictionaryError::Cause::Unsupported, file,
                              "not in UTF-8 but in " + std::string(info && info->charset ? info->charset : "?"));
    tagger = mecab.model_new_tagger(model);
    lattice = mecab.model_new_lattice(model);
    if (!tagger || !lattice) throw DiagnoseLoadFailure(dictionaryFolder, mecab.strerror(nullptr));

    // Which field holds the reading is told by how many fields the words have: the most
    // common count among the words of a sentence that every dictionary holds.
    mecab.lattice_set_sentence2(lattice, kProbe.data(), kProbe.size());
    if (!mecab.parse_lattice(tagger, lattice)) throw DiagnoseLoadFailure(dictionaryFolder, mecab.lattice_strerror(lattice));
    std::map<std::size_t, int> counts;
    // Only words found in the dictionary count: the features of unknown words, and those of the
    // sentence's two ends, need not have as many fields.
    for (const mecab_node_t* node = mecab.lattice_get_bos_node(lattice); node; node = node->next)
        if (node->stat == MECAB_NOR_NODE && node->feature) ++counts[FeatureFieldCount(node->feature)];
    // The key is a number of fields, the value how many words have it: {7: 1, 9: 5} picks 9. On a
    // tie the smaller number of fields wins, as max_element keeps the first and the map is in key
    // order.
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

// Nothing is loaded or probed again: the model is shared and the format copied.
MeCabParts::MeCabParts(const MeCabParts& same)
    : mecab(same.mecab), modelOwner(same.modelOwner), model(same.model), format(same.format) {
    tagger = mecab.model_new_tagger(model);
    lattice = mecab.model_new_lattice(model);
    if (!tagger || !lattice) {
        // The destructor does not run for an object whose constructor throws, so whichever of the
        // two was made is released here.
        if (lattice) mecab.lattice_destroy(lattice);
        if (tagger) mecab.destroy(tagger);
        // The model is loaded and sound: what a tagger and a lattice of its own need is memory.
        throw std::bad_alloc();
    }
}

// This body runs before the members are destroyed, so the lattice and tagger go while modelOwner
// still holds the model.
MeCabParts::~MeCabParts() {
    if (lattice) mecab.lattice_destroy(lattice);
    if (tagger) mecab.destroy(tagger);
}

// The order matters: setting a sentence clears the lattice, so constraints set before it would be
// lost. The nodes point into `utf8`, which must stay alive and unmoved while the lattice is read.
void MeCabParts::parse(mecab_lattice_t* into, std::string_view utf8, int requestType,
                       std::span<const std::size_t> boundaries) const {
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
    // MeCab's dictionaries write * in a field that has no value.
    if (!field || *field == "*") return std::nullopt;
    // AppendUtf16 adds to the end, so the last word's reading has to go first.
    katakana.clear();
    utf::AppendUtf16(*field, katakana);
    return HiraganaReading(katakana);
}

// Works from the nodes' places in the sentence, not from MeCab's printed output, which
// drops the blanks before a morpheme.
template <typename OnMorpheme>
void MeCabParts::forEachMorpheme(mecab_lattice_t* read, std::string_view utf8, std::u16string_view text,
                                 OnMorpheme&& onMorpheme) const {
    // Both mark the end of the previous morpheme, so each step converts only the gap and the
    // morpheme itself, and the whole sentence is measured once. In "日 本", 日 ends at byte 3 and
    // unit 1; 本 starts at byte 4, the gap is one unit, and so it starts at unit 2.
    std::size_t doneBytes = 0;  // of utf8
    std::size_t doneUnits = 0;  // of text
    for (const mecab_node_t* node = mecab.lattice_get_bos_node(read); node; node = node->next) {
        if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE) continue;
        const std::string_view bytes(node->surface, node->length);
        // Holds only if `utf8` is the very buffer given to parse; an equal copy elsewhere would
        // give a meaningless difference.
        const std::size_t startByte = std::size_t(node->surface - utf8.data());
        const std::size_t start = doneUnits + Utf16Length(utf8.substr(doneBytes, startByte - doneBytes));
        const std::size_t length = Utf16Length(bytes);
        doneBytes = startByte + bytes.size();
        doneUnits = start + length;
        // Every kanji's UTF-8 starts with a byte of E3 or above.
        const bool kanji = std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE3; }) &&
                           ContainsKanji(text.substr(start, length));
        onMorpheme(node, start, length, kanji);
    }
}

void MeCabParts::pathWords(mecab_lattice_t* read, std::string_view utf8, std::u16string_view text,
                           std::vector<Word>& words, std::u16string& katakana) const {
    words.clear();
    forEachMorpheme(read, utf8, text, [&](const mecab_node_t* node, std::size_t start, std::size_t length, bool kanji) {
        // Added before the kanji test, so that every morpheme has its word; the reading stays
        // empty where there is no kanji or the dictionary gives none.
        Word& word = words.emplace_back(Word{start, length, {}});
        if (!kanji) return;
        if (std::optional<std::u16string> hiragana = dictionaryReading(node->feature, katakana))
            word.reading = std::move(*hiragana);
    });
}

}  // namespace reading::detail

namespace reading::detail {

namespace {

// Where a node's stretch begins in the lattice's own count, which takes in the blanks
// before it.
std::size_t LatticePlace(const mecab_node_t* node, std::string_view utf8) {
    // rlength counts the blanks before the word and length does not. For 本 in "日 本", the surface
    // is at byte 4, rlength is 4 and length 3, so the place is 4 - (4 - 3) = 3.
    return std::size_t(node->surface - utf8.data()) - (node->rlength - node->length);
}

}  // namespace

// Gathers the morphemes, then refines them in turn: readings by context, compounds from the
// lexicon, and numbers last, on the finished words. The lattice must still hold the path, since
// other entries are fetched from it on demand.
void MeCabParts::readPath(mecab_lattice_t* read, std::string_view utf8, std::u16string_view text,
                          const Lexicon* lexicon, std::vector<Word>& words, PathScratch& scratch) const {
    std::vector<Morpheme>& morphemes = scratch.morphemes;
    std::vector<const mecab_node_t*>& nodes = scratch.nodes;
    morphemes.clear();
    nodes.clear();
    bool anyKanji = false;
    forEachMorpheme(read, utf8, text, [&](const mecab_node_t* node, std::size_t start, std::size_t length, bool kanji) {
        Morpheme& morpheme = morphemes.emplace_back(Morpheme{start, length, {}});
        // nodes and morphemes grow together, even for a node without features, so one index serves
        // both.
        nodes.push_back(node);
        if (!node->feature) return;
        anyKanji = anyKanji || kanji;
        if (kanji) {
            morpheme.entry = EntryOfFeatures(format, node->feature, scratch.katakana);
            return;
        }
        // Kept across sentences, unlike the rest of the scratch. Context ids belong to one
        // dictionary, so a scratch must not be used with another.
        std::vector<std::uint8_t>& known = scratch.partOfContext;
        if (node->rcAttr >= known.size()) known.resize(std::size_t(node->rcAttr) + 1, 0);
        if (!known[node->rcAttr]) {
            const Entry entry = EntryOfFeatures(format, node->feature, scratch.katakana, false);
            // The 1 keeps Noun, which is 0, apart from "not known yet". An attributive Verb (7) is
            // stored as 8 | 0x80 = 0x88, and read back as 0x08 - 1 = 7 with the flag set.
            known[node->rcAttr] = std::uint8_t((1 + int(entry.part)) | (entry.attributive ? 0x80 : 0));
        }
        morpheme.entry.part = Part((known[node->rcAttr] & 0x7F) - 1);
        morpheme.entry.attributive = (known[node->rcAttr] & 0x80) != 0;
    });
    if (anyKanji)
        ChooseReadings(text, morphemes, [&](std::size_t index) {
            std::vector<Entry> entries;
            const mecab_node_t* const chosen = nodes[index];
            // The nodes that begin at this place are linked through bnext. Those of the same
            // length are the dictionary's other entries for the same stretch; longer or shorter
            // words, unknown words and entries without a reading are passed over.
            for (const mecab_node_t* node = mecab.lattice_get_begin_nodes(read, LatticePlace(chosen, utf8)); node;
                 node = node->bnext)
                if (node->length == chosen->length && node->feature && node->stat == MECAB_NOR_NODE) {
                    Entry entry = EntryOfFeatures(format, node->feature, scratch.katakana);
                    if (!entry.reading.empty()) entries.push_back(std::move(entry));
                }
            return entries;
        });
    if (anyKanji && lexicon) ReadCompounds(text, morphemes, *lexicon);
    words.clear();
    // The readings are moved out, which leaves the morphemes spent; the next call clears them.
    for (Morpheme& morpheme : morphemes) words.push_back({morpheme.start, morpheme.length, std::move(morpheme.entry.reading)});
    ReadNumbers(text, words);
}

}  // namespace reading::detail
