#pragma once

#include "reading/word.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

namespace detail {
struct MeCabParts;
struct PathScratch;
struct Stretch;
class Lexicon;
}

// The Debian package that holds the dictionary the readings come from.
inline constexpr std::string_view kDictionaryPackage = "mecab-ipadic-utf8";

// The dictionaries whose readings the reader knows where to find, as users know them.
inline constexpr std::array<std::string_view, 3> kSupportedDictionaries{"IPADIC", "NAIST-jdic", "UniDic"};

// A list of words with their readings in SKK's layout (かじや /鍛冶屋/梶谷/), installed
// from Debian beside MeCab's dictionary: a compound the dictionary lacks, or cuts in
// pieces, is read whole where the list knows it (閾値 しきいち, 鍛冶屋 かじや). Used where
// the user installed it, never copied.
struct LexiconFile {
    std::string file;
    bool operator==(const LexiconFile&) const = default;
};

// The word lists of the packages installed (skkdic's SKK-JISYO.L), where Debian puts them:
// what the reader uses unless it is told otherwise.
std::vector<LexiconFile> InstalledLexicons();

// MeCab could not load a UTF-8 dictionary the reader can use: what happened, not how to say
// it (the window and the filter each word it); what() is a plain summary for debugging.
class DictionaryError : public std::runtime_error {
public:
    enum class Cause {
        Missing,      // no dictionary (or no MeCab library) where MeCab looks: installing it helps
        Broken,       // a file of the dictionary is missing from it, empty, or not readable as one
        Unreadable,   // the system refuses a file (permission, memory, descriptors): errorNumber
        Unsupported,  // a dictionary, but not a UTF-8 one whose words keep their readings where
                      // one of kSupportedDictionaries keeps them
    };

    DictionaryError(Cause cause, std::string file, std::string detail, int errorNumber = 0);
    Cause cause() const { return cause_; }
    // The file at fault: the rc file, the dictionary's dicrc or another of its files, the
    // library; empty when not known.
    const std::string& file() const { return file_; }
    // MeCab's or the loader's reason, without MeCab's trace of where in its code it failed.
    const std::string& detail() const { return detail_; }
    // The system's reason where the system refused the file (ENOENT for a dictionary's
    // file that is not there), else 0: then detail() is the reason.
    int errorNumber() const { return errorNumber_; }
    // Whether installing the package gives what is missing, or reinstalling it repairs
    // what is broken: the file lies where the system's packages put dictionaries.
    bool packageHelps() const;

private:
    Cause cause_;
    std::string file_;
    std::string detail_;
    int errorNumber_;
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
    // MeCab's own configuration (its rc file: ~/.mecabrc, else $MECABRC, else
    // /etc/mecabrc) decides the dictionary and the user dictionaries, unless
    // `dictionaryFolder` names one. The dictionary is recognised by the layout of its
    // words' features. Throws DictionaryError.
    explicit KanjiReader(const std::string& dictionaryFolder = {});
    // With these word lists rather than those installed (none: the dictionary alone).
    KanjiReader(const std::string& dictionaryFolder, const std::vector<LexiconFile>& lexicons);
    ~KanjiReader();
    // A reader of the same dictionary, loaded once, for another thread: each thread reads
    // with a reader of its own, and all read alike. Throws DictionaryError.
    std::unique_ptr<KanjiReader> Another() const;
    KanjiReader(const KanjiReader&) = delete;
    KanjiReader& operator=(const KanjiReader&) = delete;

    // Throws std::runtime_error, with MeCab's reason, when MeCab fails on the text.
    std::u16string Read(std::u16string_view text);
    // Read, appending to `out`.
    void Read(std::u16string_view text, std::u16string& out);

    // The words that Read replaces, in order, each where it stands in `text` with what
    // replaces it: WithReadings(text, Words(text)) == Read(text). With `unread`, also the
    // words holding kanji that have no reading, with an empty one.
    std::vector<Word> Words(std::u16string_view text, bool unread = false);

private:
    friend class WordReader;    // reads one word's other readings with the same dictionary
    friend class StreamReader;  // reads a text in pieces as it would read it whole
    // Reads the head of `run`, a stretch without line breaks longer than kLongestRun, and
    // returns its length: up to the last blank or punctuation within kLongestRun, else up
    // to a word boundary that MeCab finds at least kCutOverlap before it. Only the first
    // kLongestRun units decide, so a text read in pieces is cut where it is read whole.
    std::size_t ReadLongRunHead(std::u16string_view run, std::u16string& out);
    KanjiReader(std::unique_ptr<detail::MeCabParts> mecab, std::shared_ptr<const detail::Lexicon> lexicon);
    void analyse(detail::Stretch& stretch);
    // The reading, word by word: each word read, or with `unread` holding kanji, is given
    // to onWord with its place in the text (or the run).
    template <typename OnWord>
    void walk(std::u16string_view text, bool unread, OnWord&& onWord);
    template <typename OnWord>
    std::size_t walkLongRunHead(std::u16string_view run, bool unread, OnWord&& onWord);
    template <typename OnWord>
    void walkPiece(std::u16string_view piece, bool unread, OnWord&& onWord);

    std::unique_ptr<detail::MeCabParts> mecab_;
    std::shared_ptr<const detail::Lexicon> lexicon_;  // empty when there is none
    std::string utf8_;  // the stretch as MeCab takes it
    std::vector<std::size_t> boundaries_;  // in utf8_, where words must start or end
    std::unique_ptr<detail::PathScratch> scratch_;
};

}  // namespace reading
