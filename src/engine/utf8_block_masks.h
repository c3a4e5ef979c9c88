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

// bzhi keeps every bit for n >= 64, without the branch a shift would need: where a
// block's characters end and where its last one starts are close to random, and a
// mispredicted jump costs more than the rest of a block's scalar steps.
inline std::uint64_t Below(unsigned n) { return _bzhi_u64(~std::uint64_t(0), n); }

// What the vector compares found in a block of ASCII and three-byte characters.
struct BlockBits {
    std::uint64_t high;          // bytes >= 0x80
    std::uint64_t continuation;  // 10xxxxxx
    std::uint64_t leads;         // 1110xxxx
    std::uint64_t badSecond;     // E0 before 80..9F (overlong), ED before A0..BF (surrogate)
    std::uint64_t marks;         // where a character that may be a combining mark starts (a
                                 // superset of them), which the scalar steps take
};

// The number of bytes of whole characters (62, 63 or 64; a lead at 62 or 63 has its
// continuation bytes in the next block, which checks them), or 0 when the block holds
// anything else: two- or four-byte characters, invalid sequences, or what may be a
// combining mark, which the scalar steps take.
inline unsigned WholeCharacters(const BlockBits& b) noexcept {
    const std::uint64_t expected = (b.leads << 1) | (b.leads << 2);
    // 63 for a lead at 63, 62 for one at 62 (both at once is invalid).
    const unsigned end = 64 - unsigned(((b.leads >> 63) & 1) | ((b.leads >> 61) & 2));
    const std::uint64_t wrong = ((b.continuation | b.leads) ^ b.high) | (b.continuation ^ expected) |
                                (b.leads & expected) | (b.badSecond & Below(end)) | b.marks;
    return wrong == 0 ? end : 0;
}

// Which kana of a forward block get their insertion in the block (bits where they start).
// Each kana's insertion is decided by the character after it, which the block holds but
// for the last one: that one's insertion is left pending for the next block's first
// character, so that where the next block starts does not wait on the kana's lookups.
struct ForwardPlan {
    std::uint64_t inserts;
    std::uint32_t pending;  // the last character's insertion, as UTF-8 (0 for none)
};

// `p`: the block, of which `starts` are where whole characters start.
inline ForwardPlan PlanForward(const unsigned char* p, std::uint64_t takes, std::uint64_t small,
                               std::uint64_t starts) noexcept {
    assert(starts != 0);  // __builtin_clzll(0) is undefined
    const unsigned last = 63 - unsigned(__builtin_clzll(starts));
    // The last character's insertion, looked up whatever the character is (only a kana,
    // three bytes all in the block, takes one) and kept only if it takes one: a mask, not
    // a jump (see Below).
    const std::uint32_t insertion = kana::kInsertionUtf8[Index(char16_t(ThreeByteCodePoint(Load32(p + last))))];
    return {takes & ~(small >> 3) & Below(last), insertion & (0u - std::uint32_t((takes >> last) & 1))};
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
