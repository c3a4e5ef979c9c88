#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reading {

// The Debian package that holds the dictionary the readings come from.
inline constexpr std::string_view kDictionaryPackage = "mecab-ipadic-utf8";

// MeCab could not load a UTF-8 IPADIC dictionary. what() is the window's message, in
// Japanese, naming the package to install; detail() is MeCab's own reason.
class DictionaryMissing : public std::runtime_error {
public:
    explicit DictionaryMissing(std::string detail);
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

// Kanji read as kana with MeCab and IPADIC: each morpheme that holds a kanji gives way to
// its dictionary reading (not its pronunciation: 東京 → とうきょう) in hiragana. Every
// other character stays as it was, where it was: kana, ASCII, spaces, line breaks of any
// kind, characters MeCab does not know, and morphemes without a reading.
class KanjiReader {
public:
    // MeCab's own configuration (its rc file: $MECABRC, ~/.mecabrc, /etc/mecabrc) decides
    // the dictionary, unless `dictionaryFolder` names one. Throws DictionaryMissing.
    explicit KanjiReader(const std::string& dictionaryFolder = {});
    ~KanjiReader();
    KanjiReader(const KanjiReader&) = delete;
    KanjiReader& operator=(const KanjiReader&) = delete;

    std::u16string Read(std::u16string_view text);
    void Read(std::u16string_view text, std::u16string& out);

private:
    struct MeCabParts;
    void readRun(std::u16string_view run, std::u16string& out);

    std::unique_ptr<MeCabParts> mecab_;
    std::string utf8_;     // the run as MeCab takes it
};

}  // namespace reading
