#pragma once

#include "context_reading.h"

#include <string_view>
#include <vector>

namespace reading::detail {

class Lexicon;

// Compounds read whole where a lexicon knows them: a stretch of morphemes that it holds
// as one word (鍛冶|屋 かじや, 同|梱 どうこん), or a word the dictionary cannot read
// (閾値) or reads only as a name (港町 みなとちょう, みなとまち). A stretch takes the
// lexicon's reading where it has only one (a word the dictionary cannot read at all, its
// first); where the dictionary's pieces read as one of the lexicon's readings, where it
// has several, or where a number starts it (the counter rules read those), it stays as
// the dictionary reads it.
void ReadCompounds(std::u16string_view text, std::vector<Morpheme>& morphemes, const Lexicon& lexicon);

}  // namespace reading::detail
