#pragma once

#include <cstddef>

namespace engine::detail {

// What a vector kernel's block loop did with a text, for the tests that check that a text
// meant for a kernel's blocks stays on them: a text the blocks hand to the scalar steps
// is not a test of the blocks.
struct BlockTrace {
    std::size_t loopEnd = 0;       // where the block loop stopped; the scalar scan took the rest
    std::size_t scalarBlocks = 0;  // blocks before it that the kernel left to the scalar steps
    bool marks = false;            // the loop stopped at what may be a combining mark
};

}  // namespace engine::detail
