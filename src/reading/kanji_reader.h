#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reading {

// The Debian package that holds the dictionary the readings come from.
inline constexpr std::string_view kDictionaryPackage = "mecab-ipadic-utf8";

// MeCab could not load a UTF-8 IPADIC dictionary: what happened, not how to say it (the
// window and the filter each word it); what() is a plain summary for debugging.
class DictionaryError : public std::runtime_error {
public:
    enum class Cause {
        Missing,      // no dictionary (or no MeCab library) where MeCab looks: installing it helps
        Broken,       // a file of the dictionary is there but cannot be read as one
        Unsupported,  // a dictionary, but not a UTF-8 one with IPADIC's readings
    };

    DictionaryError(Cause cause, std::string file, std::string detail);
    Cause cause() const { return cause_; }
    // The file that could not be read or used; empty when not known.
    const std::string& file() const { return file_; }
    // MeCab's or the loader's reason, without MeCab's trace of where in its code it failed.
    const std::string& detail() const { return detail_; }
    // Whether the file lies where the system's packages put dictionaries, so that
    // reinstalling the package can repair it.
    bool packaged() const;

private:
    Cause cause_;
    std::string file_;
    std::string detail_;
};

// Kanji read as kana with MeCab and IPADIC: each morpheme that holds a kanji gives way to
// its dictionary reading (not its pronunciation: 東京 → とうきょう) in hiragana. Every
// other character stays as it was, where it was: kana, ASCII, spaces, line breaks of any
// kind, characters MeCab does not know, and morphemes without a reading.
class KanjiReader {
public:
    // MeCab's own configuration (its rc file: $MECABRC, ~/.mecabrc, /etc/mecabrc) decides
    // the dictionary, unless `dictionaryFolder` names one. Throws DictionaryError.
    explicit KanjiReader(const std::string& dictionaryFolder = {});
    ~KanjiReader();
    KanjiReader(const KanjiReader&) = delete;
    KanjiReader& operator=(const KanjiReader&) = delete;

    // Throws std::runtime_error, with MeCab's reason, when MeCab fails on the text.
    std::u16string Read(std::u16string_view text);
    void Read(std::u16string_view text, std::u16string& out);

private:
    struct MeCabParts;
    void readRun(std::u16string_view run, std::u16string& out);

    std::unique_ptr<MeCabParts> mecab_;
    std::string utf8_;     // the run as MeCab takes it
};

}  // namespace reading
