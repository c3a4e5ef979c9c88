#pragma once

#include "part_of_speech.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace reading {

// A morpheme of a sentence as the dictionary read it: where it lies (UTF-16 units of the
// sentence) and the entry chosen for it.
struct Morpheme {
    std::size_t start = 0;
    std::size_t length = 0;
    Entry entry;
    std::size_t end() const { return start + length; }
};

// Every entry the dictionary has for exactly the stretch of morpheme `index`, the chosen
// one among them.
using EntriesOf = std::function<std::vector<Entry>(std::size_t index)>;

// Where the words around a morpheme decide among the dictionary's own entries for it,
// which its costs alone cannot: 間 after の or an adjective is あいだ, 他 before の ほか, a
// word that takes な read as a noun where no な follows (森の主 ぬし), a kanji that stands
// alone as a noun in its common reading rather than in one of the dictionary's rare ones
// (行 ぎょう, not くだり), a form that drops the end of its lemma's reading as the lemma
// (本当 ほんとう, not ほんと), a compound's voiced form (川 がわ) where nothing precedes
// it to join. A morpheme keeps the dictionary's choice where no rule decides, or where the
// dictionary has no entry with the reading a rule wants.
void ChooseReadings(std::u16string_view text, std::vector<Morpheme>& morphemes, const EntriesOf& entriesOf);

}  // namespace reading
