#pragma once

#include <cstddef>
#include <string_view>

namespace reading {

// The longest stretch of text without a line break that MeCab is given at once: its
// lattice grows with the stretch, and a text of one long line must not take memory in
// proportion.
inline constexpr std::size_t kLongestRun = 8192;

// Where to cut a run longer than `limit` units: after the last sentence end or blank
// within the limit, else at the limit; never inside a surrogate pair. Between 1 and
// `limit`.
std::size_t CutPoint(std::u16string_view run, std::size_t limit);

}  // namespace reading
