#pragma once

#include "word.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

namespace detail {
struct MeCabParts;
}

// The Debian package that holds the dictionary the readings come from.
inline constexpr std::string_view kDictionaryPackage = "mecab-ipadic-utf8";

// The dictionaries whose readings the reader knows where to find, as users know them.
inline constexpr std::array<std::string_view, 2> kSupportedDictionaries{"IPADIC", "UniDic"};

// MeCab could not load a UTF-8 dictionary the reader can use. what() is the window's
// message, in Japanese; detail() is MeCab's own reason, or what the dictionary is found
// to be. Unsupported: MeCab loads it, but its words keep no reading where IPADIC or UniDic
// keep theirs (kSupportedDictionaries names those).
class DictionaryMissing : public std::runtime_error {
public:
    enum class Cause { Missing, Broken, Unsupported };
    explicit DictionaryMissing(std::string detail, Cause cause = Cause::Missing);
    const std::string& detail() const { return detail_; }
    Cause cause() const { return cause_; }

private:
    std::string detail_;
    Cause cause_;
};

// Kanji read as kana with MeCab and IPADIC or UniDic: each morpheme that holds a kanji
// gives way to its dictionary reading (not its pronunciation: 東京 → とうきょう) in
// hiragana, numbers and counters as they are said together (counter_reading.h). Every
// other character stays as it was, where it was: kana, ASCII, digits, spaces, line breaks
// of any kind, characters MeCab does not know, and morphemes without a reading. Variation
// selectors and other default-ignorable characters are not shown to MeCab, so they split
// no word; those inside a word that is read, and the variation selectors after it, go
// with its kanji.
class KanjiReader {
public:
    // MeCab's own configuration (its rc file: $MECABRC, ~/.mecabrc, /etc/mecabrc) decides
    // the dictionary and the user dictionaries, unless `dictionaryFolder` names one. The
    // dictionary is recognised by the layout of its words' features. Throws
    // DictionaryMissing.
    explicit KanjiReader(const std::string& dictionaryFolder = {});
    ~KanjiReader();
    KanjiReader(const KanjiReader&) = delete;
    KanjiReader& operator=(const KanjiReader&) = delete;

    std::u16string Read(std::u16string_view text);
    void Read(std::u16string_view text, std::u16string& out);

    // The words that Read replaces, in order, each where it stands in `text` with what
    // replaces it: WithReadings(text, Words(text)) == Read(text). With `unread`, also the
    // words holding kanji that have no reading, with an empty one.
    std::vector<Word> Words(std::u16string_view text, bool unread = false);

    // Reads the head of `run`, a stretch without line breaks longer than kLongestRun, and
    // returns its length: up to the last blank or punctuation within kLongestRun, else up
    // to a word boundary that MeCab finds at least kCutOverlap before it. Only the first
    // kLongestRun units decide, so a text read in pieces is cut where it is read whole.
    std::size_t ReadLongRunHead(std::u16string_view run, std::u16string& out);

private:
    friend class WordReader;  // reads one word's other readings with the same dictionary
    struct Stretch;
    void analyse(Stretch& stretch);
    // The reading, word by word: each word read, or with `unread` holding kanji, is given
    // to onWord with its place in the text (or the run).
    template <typename OnWord>
    void walk(std::u16string_view text, bool unread, OnWord&& onWord);
    template <typename OnWord>
    std::size_t walkLongRunHead(std::u16string_view run, bool unread, OnWord&& onWord);
    template <typename OnWord>
    void walkPiece(std::u16string_view piece, bool unread, OnWord&& onWord);

    std::unique_ptr<detail::MeCabParts> mecab_;
    std::string utf8_;       // the stretch as MeCab takes it
    std::u16string katakana_;  // room for a reading before it is hiragana
};

}  // namespace reading
