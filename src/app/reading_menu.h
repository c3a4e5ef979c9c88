#pragma once

#include "read_word_memory.h"

#include "reading/word.h"
#include "reading/word_reader.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules of re-choosing a word's reading in a text area, as with an input method: where
// the words read stand, which word a menu is for, what it offers and where each offer
// goes. Plain C++: places are the area's positions, the words are the reading step's.

// Where each word of `words` stands in the area once `source` (read from the area or its
// selection, each line break one unit or CR LF) has given way to `WithReadings(source,
// words)` at `base`: after the readings before it, each CR LF one position of the area.
std::vector<ReadWordMemory::Word> PlacedReadWords(std::u16string_view source, const std::vector<reading::Word>& words,
                                                  int base);

// The readings a user chose or typed while the program runs, by the kanji they read:
// offered first for the same kanji again.
class ChosenReadings {
public:
    void Chose(std::u16string original, std::u16string reading);
    const std::u16string* For(std::u16string_view original) const;

private:
    std::map<std::u16string, std::u16string, std::less<>> chosen_;
};

// One item of the menu: `replacement` written at `start` over `written`, if that still
// stands there; it reads `original`, the kanji it is remembered with.
struct ReadingChoice {
    int start = 0;
    std::u16string written;
    std::u16string replacement;
    std::u16string original;
    bool operator==(const ReadingChoice&) const = default;
};

// What the menu offers for one word: the word as it stands and its kanji (for the kanji
// back, and for typing a reading), and the readings to choose, the likeliest first, none
// of them what stands there.
struct WordReadings {
    int start = 0;
    std::u16string written;
    std::u16string original;
    std::vector<ReadingChoice> choices;
};

// What the menu asks of the reading step (reading::WordReader's answers, in a test its own).
struct WordSource {
    std::function<std::optional<reading::TextSpan>(std::u16string_view text, std::size_t position, bool character)>
        kanjiWordAt;
    std::function<std::vector<reading::WordReader::Candidate>(std::u16string_view text, reading::TextSpan word)>
        candidates;
};

// The readings for the word at `position` of `line` (the area's line that starts at
// `lineStart`): `position` is the caret's, or with `character` the character's under the
// mouse pointer. A word read before, still standing where `memory` has it, offers the
// readings of its kanji in its line as it was read (the other words read there give back
// their kanji); else a word with kanji offers its own. A reading chosen before for the same
// kanji comes first. Nothing where there is no such word.
std::optional<WordReadings> ReadingsAt(std::u16string_view line, int lineStart, const ReadWordMemory& memory, int position,
                                       bool character, const WordSource& source, const ChosenReadings& chosen);
