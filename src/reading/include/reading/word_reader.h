#pragma once

#include "reading/kanji_reader.h"
#include "reading/word.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

// A stretch of a text, in UTF-16 units.
struct TextSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const TextSpan&) const = default;
};

// The reading step word by word, for a user who corrects one word's reading as with an
// input method: the words KanjiReader reads and where they stand, the word at a place, and
// the other readings of one word in its sentence. The words are KanjiReader's own.
class WordReader {
public:
    // The same dictionary as KanjiReader's; throws DictionaryError as it does.
    explicit WordReader(const std::string& dictionaryFolder = {}) : reader_(dictionaryFolder) {}
    WordReader(const std::string& dictionaryFolder, const std::vector<LexiconFile>& lexicons)
        : reader_(dictionaryFolder, lexicons) {}

    // The words KanjiReader::Read replaces, in order: WithReadings(text, Words(text)) is
    // what it gives.
    std::vector<Word> Words(std::u16string_view text) { return reader_.Words(text); }
    // What KanjiReader::Read gives: the text with those words read.
    std::u16string Read(std::u16string_view text) { return reader_.Read(text); }

    // The word holding kanji that KanjiReader finds at caret `position` when it reads the
    // sentence around it (the one after the caret, else the one ending there), or with
    // `character`, the word that holds the character at `position`; nothing where there is
    // none. Such a word may have no reading.
    std::optional<TextSpan> KanjiWordAt(std::u16string_view text, std::size_t position, bool character = false);

    // A reading to offer for a word: the stretch of the text it replaces (the word, or a
    // longer one that holds it) and what replaces it there, as the word would read (kana
    // it holds stay as written; default-ignorable characters go with the kanji).
    struct Candidate {
        TextSpan span;
        std::u16string reading;
        bool operator==(const Candidate&) const = default;
    };

    // The readings of `word` as it stands in its sentence, the likeliest first, each once:
    // the reading that the whole sentence gives it (KanjiReader's), the dictionary's other
    // entries for exactly that stretch (by the rank of the best reading of the sentence
    // that uses them), the readings its number and counter can have, then stretches that
    // hold it: as the word lists read them (LexiconFile), and the word cut in two where it
    // swallowed the ends of its neighbours (川中 of 最上川中流: かわ|なか cut as がわ|ちゅう).
    // For a stretch that is no entry of the dictionary, the sentence's next-best readings
    // of it come before the stretches. For a reading the text gives (ruby.h), that reading,
    // then those of its base. At most kMostReadings.
    static constexpr std::size_t kMostReadings = 8;
    std::vector<Candidate> Candidates(std::u16string_view text, TextSpan word);

private:
    KanjiReader reader_;
};

}  // namespace reading
