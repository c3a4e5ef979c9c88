#pragma once

#include <cstddef>
#include <memory>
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

// A word that the reading step replaces: where it stands in the text and what replaces it.
struct ReadWord {
    std::size_t start = 0;
    std::size_t length = 0;
    std::u16string reading;
    bool operator==(const ReadWord&) const = default;
};

// The text with each word (in order, none overlapping) replaced by its reading.
std::u16string WithReadings(std::u16string_view text, const std::vector<ReadWord>& words);

// The reading step word by word, for a user who corrects one word's reading as with an
// input method: the words KanjiReader reads and where they stand, the word at a place, and
// the other readings of one word in its sentence.
class WordReader {
public:
    // The same dictionary as KanjiReader's; throws DictionaryMissing as it does.
    explicit WordReader(const std::string& dictionaryFolder = {});
    ~WordReader();
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;

    // The words KanjiReader::Read replaces, in order: WithReadings(text, Words(text)) is
    // what it gives.
    std::vector<ReadWord> Words(std::u16string_view text);

    // The word holding kanji that MeCab finds at caret `position` when it reads the
    // sentence around it (the one after the caret, else the one ending there); nothing
    // where there is none. Such a word may have no reading.
    std::optional<TextSpan> KanjiWordAt(std::u16string_view text, std::size_t position);

    // The readings of `word` as it stands in its sentence, each as the word would read
    // (kana it holds stay as written; the rest in hiragana), each once: the reading that
    // the whole sentence gives first, then the dictionary's other entries for exactly
    // that stretch (by the rank of the best reading of the sentence that uses them); for
    // a stretch that is no entry of the dictionary, the sentence's next-best readings of
    // it instead, which cut it in other pieces. At most kMostReadings.
    static constexpr std::size_t kMostReadings = 8;
    std::vector<std::u16string> Readings(std::u16string_view text, TextSpan word);

private:
    struct MeCabParts;
    std::unique_ptr<MeCabParts> mecab_;
};

}  // namespace reading
