#pragma once

// Bit-mask steps shared by the vector kernels, on 64-byte blocks described by one bit a
// byte. Internal, and in an unnamed namespace for the same reason as utf8_scan_steps.h;
// included only by files built for a CPU with BMI2.

#include "utf8_scan_steps.h"

#include <immintrin.h>

#include <cstdint>

namespace engine::detail {

namespace {

constexpr std::size_t kBlock = 64;

inline std::uint64_t Below(unsigned n) { return n >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1; }

// What the vector compares found in a block of ASCII and three-byte characters.
struct BlockBits {
    std::uint64_t high;          // bytes >= 0x80
    std::uint64_t continuation;  // 10xxxxxx
    std::uint64_t leads;         // 1110xxxx
    std::uint64_t badSecond;     // E0 before 80..9F (overlong), ED before A0..BF (surrogate)
};

// The number of bytes of whole characters (62, 63 or 64; a lead at 62 or 63 has its
// continuation bytes in the next block, which checks them), or 0 when the block holds
// anything else: two- or four-byte characters, or invalid sequences, which the scalar
// steps take.
inline unsigned WholeCharacters(const BlockBits& b) noexcept {
    const std::uint64_t expected = (b.leads << 1) | (b.leads << 2);
    const unsigned end = (b.leads >> 63) ? 63 : ((b.leads >> 62) & 1) ? 62 : 64;
    if ((b.continuation | b.leads) != b.high || b.continuation != expected || (b.leads & expected) != 0 ||
        (b.badSecond & Below(end)) != 0)
        return 0;
    return end;
}

// Which characters of a block the reverse drops, one bit a character (`keeps`: kana after
// which a b-row kana is dropped, not b-row themselves; `brow`: b-row kana). A b-row kana
// is dropped when the character before it could pair with it, which a b-row kana can only
// if it was not itself dropped: along a run of b-row kana the drops alternate, starting
// from whether the character before the run could pair. `canPair` comes in from the last
// block and goes out for the next.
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
    const unsigned last = characters - 1;
    canPair = ((keeps | (brow & ~dropped)) >> last) & 1;
    lastDropped = (dropped >> last) & 1;
    return dropped;
}

// The bytes a reverse block keeps: all of its whole characters but the dropped b-row kana.
inline std::uint64_t ReverseKeep(std::uint64_t keepsAt, std::uint64_t browAt, std::uint64_t starts, unsigned end,
                                 State& s) noexcept {
    const std::uint64_t dropped =
        DroppedBrow(_pext_u64(keepsAt, starts), _pext_u64(browAt, starts), unsigned(__builtin_popcountll(starts)),
                    s.canPair, s.lastDropped);
    const std::uint64_t droppedLeads = _pdep_u64(dropped, starts);
    return Below(end) & ~(droppedLeads | (droppedLeads << 1) | (droppedLeads << 2));
}

}  // namespace

}  // namespace engine::detail
