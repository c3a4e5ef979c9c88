#pragma once

#include "morpheme_reading.h"
#include "reading/word.h"
#include "ruby.h"
#include "utf/code_points.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reading::detail {

// A stretch of text as MeCab is given it: without its default-ignorable characters and
// the marks of the readings the text gives (ruby.h), each unit of which remembers where
// it stood. A ruby's base is read as its reading, a word of its own.
struct Stretch {
    std::u16string_view text;
    std::u16string clean;               // empty when `text` holds nothing to drop
    std::vector<std::size_t> origin;    // of each unit of `clean`, then text.size()
    std::vector<Word> words;            // in units of what MeCab read
    struct Given {
        Ruby ruby;
        std::size_t start, end;  // its base in units of what MeCab read
    };
    std::vector<Given> rubies;

    std::u16string_view read() const { return clean.empty() && origin.empty() ? text : std::u16string_view(clean); }
    std::size_t start(std::size_t at) const { return origin.empty() ? at : origin[at]; }
    // Where a word that ends at `at` ends in the text: its variation selectors go with it.
    std::size_t end(std::size_t at) const {
        if (origin.empty()) return at;
        std::size_t end = origin[at - 1] + 1;
        while (end < text.size() && IsVariationSelector(utf::CodePointAt(text, end)))
            end += utf::Utf16Length(utf::CodePointAt(text, end));
        return end;
    }

    explicit Stretch(std::u16string_view piece);

    // Calls read(word) for each word up to `upTo` (in units of what MeCab read) that holds
    // a kanji and has a reading (with `unread`, also one without), and for each ruby, with
    // the word's place in the text and what replaces it; returns how much of the text that
    // is.
    template <typename Read>
    std::size_t forEachRead(std::size_t upTo, bool unread, Read&& read) const {
        const std::u16string_view seen = this->read();
        auto given = rubies.begin();
        for (const Word& word : words) {
            if (word.end() > upTo) break;
            if (given != rubies.end() && word.start == given->start && word.end() == given->end) {
                read(Word{given->ruby.start, given->ruby.end - given->ruby.start, std::u16string(given->ruby.reading)});
                ++given;
                continue;
            }
            if (word.reading.empty() && !unread) continue;
            const std::u16string_view surface = seen.substr(word.start, word.length);
            if (!ContainsKanji(surface)) continue;
            const std::size_t from = start(word.start);
            read(Word{from, end(word.end()) - from,
                      word.reading.empty() ? std::u16string() : ReadMorpheme(surface, word.reading)});
        }
        return upTo == seen.size() ? text.size() : start(upTo);
    }

    // MeCab reads each base as a word of its own, cut from its neighbours, and gives way
    // to the reading the text gives it.
    void giveRubies();

private:
    // Keeps text[from, to) but its default-ignorable characters.
    void keep(std::size_t from, std::size_t to);
};

}  // namespace reading::detail
