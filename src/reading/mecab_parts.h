#pragma once

#include "dictionary_format.h"
#include "mecab_library_loader.h"
#include "reading/word.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reading::detail {

// Characters that MeCab never sees, so that no word spans them: line breaks of every
// kind, NUL (MeCab's strings end there) and unpaired surrogates (not text it can take).
bool SeparatesRuns(std::u16string_view text, std::size_t i);

// MeCab with a dictionary whose readings the reader can take, and where its words keep
// them: one model for the reading of a text and for the other readings of one word.
struct MeCabParts {
    // MeCab's own configuration decides the dictionary unless `dictionaryFolder` names
    // one; the dictionary is recognised by the layout of its words' features. Throws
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
               std::initializer_list<std::size_t> boundaries = {}) const;

    // The reading in hiragana that the dictionary gives a word with these features;
    // nothing when it gives none. `katakana` is room to work in.
    std::optional<std::u16string> dictionaryReading(const char* feature, std::u16string& katakana) const;

    // The words of the path that `lattice` holds now (its best, or the one its last
    // lattice_next gave), `utf8` being the sentence it read and `text` the same in UTF-16:
    // every morpheme in order, placed in `text`, with the dictionary's reading for those
    // that hold kanji. `katakana` is room to work in.
    void pathWords(mecab_lattice_t* lattice, std::string_view utf8, std::u16string_view text,
                   std::vector<Word>& words, std::u16string& katakana) const;

    const MeCabLibrary& mecab;
    std::shared_ptr<mecab_model_t> modelOwner;  // shared by the parts made from the same
    mecab_model_t* model = nullptr;
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;
    DictionaryFormat format{};
};

}  // namespace reading::detail
