#pragma once

#include <cstddef>
#include <string_view>

namespace reading {

// The longest stretch of text without a line break that MeCab is given at once: its
// lattice grows with the stretch, and a text of one long line must not take memory in
// proportion.
inline constexpr std::size_t kLongestRun = 8192;

// How much of a stretch cut at a word boundary is read again with what follows: the words
// near the end of a stretch are the ones that could change with the text after it.
inline constexpr std::size_t kCutOverlap = 512;

// A blank or punctuation at run[i], after which a run can be cut (a . or , between digits
// is part of a number).
bool EndsAPhrase(std::u16string_view run, std::size_t i);

// Where a run longer than `limit` units can be cut without cutting a word: after the last
// blank or punctuation within the limit (a . or , between digits is part of a number).
// 0 when there is none.
std::size_t PhraseEnd(std::u16string_view run, std::size_t limit);

}  // namespace reading
