#pragma once

// The reverse's drop decisions for a block of up to 64 characters at once, one bit a
// character. Internal, and in an unnamed namespace for the same reason as
// utf8_scan_steps.h.

#include <cassert>
#include <cstdint>

namespace engine::detail {

namespace {

// Which characters of a block the reverse drops, one bit a character, the first lowest
// (`keeps`: kana after which a b-row kana is dropped, not b-row themselves; `brow`: b-row
// kana; `characters`: how many the block has). A b-row kana is dropped when the character
// before it could pair with it, which a b-row kana can only if it was not itself dropped:
// along a run of b-row kana the drops alternate, starting from whether the character
// before the run could pair. `canPair` comes in from the last block and goes out for the
// next.
inline std::uint64_t DroppedBrow(std::uint64_t keeps, std::uint64_t brow, unsigned characters, bool& canPair,
                                 bool& lastDropped) noexcept {
    constexpr std::uint64_t kEven = 0x5555555555555555u;
    // A run's first kana follows one that is not b-row (or the last block's last).
    const std::uint64_t runStarts = brow & ~(brow << 1);
    const std::uint64_t pairedStarts = runStarts & ((keeps << 1) | std::uint64_t(canPair));
    // Adding a run's first bit carries through the run and clears it.
    const std::uint64_t evenRuns = brow & ~((brow + (runStarts & kEven)) & brow);
    const std::uint64_t pairedRuns = brow & ~((brow + pairedStarts) & brow);
    const std::uint64_t oddInRun = (evenRuns & ~kEven) | (brow & ~evenRuns & kEven);
    const std::uint64_t dropped = brow & (pairedRuns ^ oddInRun);
    assert(characters >= 1 && characters <= 64);  // the shifts below need a last character
    const unsigned last = characters - 1;
    canPair = ((keeps | (brow & ~dropped)) >> last) & 1;
    lastDropped = (dropped >> last) & 1;
    return dropped;
}

}  // namespace

}  // namespace engine::detail
