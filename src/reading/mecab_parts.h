#pragma once

#include "context_reading.h"
#include "dictionary_format.h"
#include "mecab_library_loader.h"
#include "reading/word.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reading::detail {

class Lexicon;

// Characters that MeCab never sees, so that no word spans them: line breaks of every
// kind, NUL (MeCab's strings end there) and unpaired surrogates (not text it can take).
bool SeparatesRuns(std::u16string_view text, std::size_t i);

// Room for MeCabParts::readPath to work in, kept from one sentence to the next.
struct PathScratch {
    std::vector<Morpheme> morphemes;
    std::vector<const mecab_node_t*> nodes;
    std::u16string katakana;
    // The part of speech of a word without kanji by its right context id, which the
    // dictionary derives from it: most words of a sentence, whose features are then read
    // once. 0: not known yet; else 1 + part, attributive in the high bit.
    std::vector<std::uint8_t> partOfContext;
};

// MeCab with a dictionary whose readings the reader can take, and where its words keep
// them: one model for the reading of a text and for the other readings of one word.
struct MeCabParts {
    // MeCab's own configuration decides the dictionary unless `dictionaryFolder` names
    // one; the dictionary is recognised by the layout of its words' features, and one
    // installed without its dicrc (Open JTalk's NAIST-jdic) is opened all the same. Throws
    // DictionaryError.
    explicit MeCabParts(const std::string& dictionaryFolder);
    // The same model and dictionary, with a tagger and a lattice of their own: MeCab reads
    // on several threads at once so long as each has its own lattice.
    explicit MeCabParts(const MeCabParts& same);
    ~MeCabParts();
    MeCabParts& operator=(const MeCabParts&) = delete;

    // Reads `utf8` into `into`; `boundaries` are byte places where a word must start or
    // end. Throws std::runtime_error with MeCab's reason.
    void parse(mecab_lattice_t* into, std::string_view utf8, int requestType = MECAB_ONE_BEST,
               std::span<const std::size_t> boundaries = {}) const;

    // The reading in hiragana that the dictionary gives a word with these features;
    // nothing when it gives none. `katakana` is room to work in.
    std::optional<std::u16string> dictionaryReading(const char* feature, std::u16string& katakana) const;

    // The words of the path that `read` holds now (its best, or the one its last
    // lattice_next gave), `utf8` being the sentence it read and `text` the same in UTF-16:
    // every morpheme in order, placed in `text`, with the dictionary's reading for those
    // that hold kanji. `katakana` is room to work in.
    void pathWords(mecab_lattice_t* read, std::string_view utf8, std::u16string_view text,
                   std::vector<Word>& words, std::u16string& katakana) const;

    // The words of the path `read` holds now as the reader reads them: the dictionary's
    // entries chosen by their neighbours (context_reading.h), compounds that `lexicon`
    // (if any) knows read whole (compound_reading.h), numbers and counters as they are said
    // (counter_reading.h).
    void readPath(mecab_lattice_t* read, std::string_view utf8, std::u16string_view text, const Lexicon* lexicon,
                  std::vector<Word>& words, PathScratch& scratch) const;

    // MeCab's model for the dictionary in `dictionaryFolder` (empty: MeCab's own choice);
    // null when MeCab cannot open it, with its reason in mecab.strerror.
    mecab_model_t* openModel(const std::string& dictionaryFolder) const;

    // Calls onMorpheme(node, start, length, kanji) for each morpheme of the path `read`
    // holds now, placed in `text` (the sentence `utf8` in UTF-16).
    template <typename OnMorpheme>
    void forEachMorpheme(mecab_lattice_t* read, std::string_view utf8, std::u16string_view text,
                         OnMorpheme&& onMorpheme) const;

    const MeCabLibrary& mecab;
    std::shared_ptr<mecab_model_t> modelOwner;  // shared by the parts made from the same
    mecab_model_t* model = nullptr;
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;
    DictionaryFormat format{};
};

}  // namespace reading::detail
