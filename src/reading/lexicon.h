#pragma once

#include "reading/kanji_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reading::detail {

// The words of word lists installed beside MeCab's dictionary (LexiconFile), by how they
// are written: each with its readings, in hiragana, in the lists' order. Only words that hold a kanji and are
// longer than one character are kept: compounds, which the dictionary may lack or cut.
class Lexicon {
public:
    // Reads the files that are there; a file missing or unreadable adds nothing, since the
    // reading goes on without it. Files in EUC-JP, as Debian installs them.
    explicit Lexicon(const std::vector<LexiconFile>& files);

    bool empty() const { return items_.empty(); }
    // The readings of `written`, in the order the lists give them; none when it is not there.
    std::vector<std::u16string_view> Readings(std::u16string_view written) const;
    // The longest word it holds, in UTF-16 units.
    std::size_t longest() const { return longest_; }

private:
    struct Item {
        std::uint64_t hash;     // of the written form, by which the items are found
        std::uint32_t written;  // in text_
        std::uint32_t reading;
        std::uint16_t writtenLength;
        std::uint16_t readingLength;
        std::uint32_t order;  // in the files, to keep their order among a word's readings
    };
    void add(std::u16string_view written, std::u16string_view reading);
    void read(std::u16string_view line);
    std::u16string_view writtenOf(const Item& item) const { return std::u16string_view(text_).substr(item.written, item.writtenLength); }

    static std::uint64_t Hash(std::u16string_view written);

    std::u16string text_;  // every word and reading, one after another
    std::vector<Item> items_;  // by hash, then in the files' order
    std::vector<std::uint32_t> slots_;  // 1 + the index of a hash's first item; 0: free
    std::size_t longest_ = 0;
};

// One lexicon for each set of files, shared by every reader that asks for it while one
// is alive: the parallel readers of one text load it once.
std::shared_ptr<const Lexicon> SharedLexicon(const std::vector<LexiconFile>& files);

}  // namespace reading::detail
