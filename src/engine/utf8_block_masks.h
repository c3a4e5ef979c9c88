#pragma once

// Bit-mask steps shared by the vector kernels, on 64-byte blocks described by one bit a
// byte. Internal, and in an unnamed namespace for the same reason as utf8_scan_steps.h;
// included only by files built for a CPU with BMI2.

#include "brow_runs.h"
#include "utf8_scan_steps.h"

#include <immintrin.h>

#include <cassert>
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

// How much of a forward block is taken, and which kana in it get their insertion (bits
// where they start). Each kana's insertion is decided by the character after it, which
// the block holds but for the last one: a last character that takes an insertion is left
// to the next block, so that a block ends with nothing pending.
struct ForwardPlan {
    unsigned length;
    std::uint64_t inserts;
};

inline ForwardPlan PlanForward(std::uint64_t takes, std::uint64_t small, std::uint64_t starts, unsigned end) noexcept {
    assert(starts != 0);  // __builtin_clzll(0) is undefined
    const unsigned last = 63 - unsigned(__builtin_clzll(starts));
    const unsigned length = ((takes >> last) & 1) ? last : end;
    return {length, takes & ~(small >> 3) & Below(length)};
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
