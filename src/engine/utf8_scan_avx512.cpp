// Built with AVX-512 BW, VBMI and VBMI2, and called only where the CPU has them
// (scan_kernels.cpp).
#include "utf8_scan_avx512.h"

#include "utf8_scan_steps.h"

#include <immintrin.h>

#include <array>

namespace engine::detail {

namespace {

constexpr std::size_t kBlock = 64;

// For the characters E3 B2 xx of the kana block (B2 = 81, 82, 83), indexed by xx & 3F:
// 1 where the character takes an insertion, or is small.
struct KanaTables {
    std::array<std::array<unsigned char, 64>, 3> takes{};
    std::array<std::array<unsigned char, 64>, 3> small{};
};

constexpr KanaTables kTables = [] {
    KanaTables t{};
    for (unsigned second = 0; second < 3; ++second) {
        for (unsigned low = 0; low < 64; ++low) {
            const unsigned k = kana::Index(char16_t(0x3000 | ((second + 1) << 6) | low));
            t.takes[second][low] = kana::kInsertion[k] != 0;
            t.small[second][low] = kana::kIsSmall[k];
        }
    }
    return t;
}();

inline __m512i Load(const void* p) { return _mm512_loadu_si512(p); }

// The table's entry for each position's kana (second byte at +1, third at +2).
inline __m512i Lookup(const std::array<std::array<unsigned char, 64>, 3>& table, __m512i second, __m512i third) {
    const __m512i index = _mm512_and_si512(third, _mm512_set1_epi8(0x3F));
    __m512i v = _mm512_maskz_permutexvar_epi8(~__mmask64(0), index, Load(table[0].data()));
    v = _mm512_mask_permutexvar_epi8(v, _mm512_cmpeq_epi8_mask(second, _mm512_set1_epi8(char(0x82))), index,
                                     Load(table[1].data()));
    return _mm512_mask_permutexvar_epi8(v, _mm512_cmpeq_epi8_mask(second, _mm512_set1_epi8(char(0x83))), index,
                                        Load(table[2].data()));
}

// One block of 64 bytes at s.i, made of ASCII and valid three-byte characters (else false,
// and nothing is done). Each kana's insertion is decided by the character after it, which
// the block holds but for the last one: a last character that takes an insertion is left
// to the next block, so that a block ends with nothing pending.
inline bool ForwardBlock(State& s, const unsigned char* in, char* out) noexcept {
    const unsigned char* p = in + s.i;
    const __m512i bytes = Load(p);
    const __m512i second = Load(p + 1);
    const __m512i third = Load(p + 2);
    const std::uint64_t high = _mm512_movepi8_mask(bytes);
    if (high == 0) {
        // ASCII: neither small nor taking an insertion.
        Store32(out + s.o, s.pending);
        s.o += 3 * (s.pending != 0);
        s.pending = 0;
        _mm512_storeu_si512(out + s.o, bytes);
        s.o += kBlock;
        s.i += kBlock;
        return true;
    }
    const std::uint64_t continuation =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, _mm512_set1_epi8(char(0xC0))), _mm512_set1_epi8(char(0x80)));
    const std::uint64_t leads =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, _mm512_set1_epi8(char(0xF0))), _mm512_set1_epi8(char(0xE0)));
    const std::uint64_t expected = (leads << 1) | (leads << 2);
    const unsigned end = (leads >> 63) ? 63 : ((leads >> 62) & 1) ? 62 : 64;
    const std::uint64_t whole = end == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << end) - 1;
    // No overlong forms (E0 needs A0..BF next) and no surrogates (ED needs 80..9F next).
    const std::uint64_t secondHigh = _mm512_cmpge_epu8_mask(second, _mm512_set1_epi8(char(0xA0)));
    const std::uint64_t badSecond =
        (_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(char(0xE0))) & ~secondHigh) |
        (_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(char(0xED))) & secondHigh);
    // Two continuation bytes after every lead and nowhere else; a lead at 62 or 63 has some
    // beyond the block, where the next block checks them.
    if ((continuation | leads) != high || continuation != expected || (leads & expected) != 0 ||
        (badSecond & whole) != 0)
        return false;

    const std::uint64_t kana = leads & whole & _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(char(0xE3))) &
                               _mm512_cmpge_epu8_mask(second, _mm512_set1_epi8(char(0x81))) &
                               _mm512_cmple_epu8_mask(second, _mm512_set1_epi8(char(0x83)));
    const __m512i one = _mm512_set1_epi8(1);
    const std::uint64_t takes = kana & _mm512_test_epi8_mask(Lookup(kTables.takes, second, third), one);
    const std::uint64_t small = kana & _mm512_test_epi8_mask(Lookup(kTables.small, second, third), one);
    const std::uint64_t starts = ~continuation & whole;
    const unsigned last = 63 - unsigned(__builtin_clzll(starts));
    const unsigned length = ((takes >> last) & 1) ? last : end;
    if (length == 0) return false;
    const std::uint64_t inside = length == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << length) - 1;
    std::uint64_t inserts = takes & ~(small >> 3) & inside;
    const unsigned count = unsigned(__builtin_popcountll(inserts));

    // The insertion due before the block, unless the block opens with a small kana.
    std::size_t o = s.o;
    Store32(out + o, s.pending);
    o += 3 * ((s.pending != 0) & !(small & 1));
    s.pending = 0;

    // Where each input byte lands: after it, three bytes for each insertion before it.
    alignas(64) unsigned char gaps[2 * kBlock + 4];
    // Which output bytes come from the input (the rest are insertions), as 128 bits.
    const unsigned total = length + 3 * count;
    std::uint64_t keepLow = total >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << total) - 1;
    std::uint64_t keepHigh = total > 64 ? (std::uint64_t(1) << (total - 64)) - 1 : 0;
    for (unsigned j = 0; inserts != 0; inserts &= inserts - 1, ++j) {
        const unsigned at = unsigned(__builtin_ctzll(inserts));
        const unsigned gap = at + 3 + 3 * j;
        const unsigned k = Index(char16_t(ThreeByteCodePoint(Load32(p + at))));
        Store32(reinterpret_cast<char*>(gaps) + gap, kana::kInsertionUtf8[k]);
        if (gap < 64) {
            keepLow &= ~(std::uint64_t(7) << gap);
            if (gap > 61) keepHigh &= ~(std::uint64_t(7) >> (64 - gap));
        } else {
            keepHigh &= ~(std::uint64_t(7) << (gap - 64));
        }
    }
    const __m512i low = _mm512_mask_expand_epi8(Load(gaps), keepLow, bytes);
    const __m512i highHalf = _mm512_mask_expand_epi8(Load(gaps + 64), keepHigh, Load(p + __builtin_popcountll(keepLow)));
    _mm512_storeu_si512(out + o, low);
    _mm512_storeu_si512(out + o + 64, highHalf);
    s.o = o + length + 3 * count;
    s.i += length;
    return true;
}

}  // namespace

Utf8ScanResult ScanJBUtf8Avx512(std::string_view text, bool atEnd, char* out) noexcept {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    State s;
    // Two blocks ahead: every load and the 128-byte output of a block stay inside the buffers.
    while (s.i + 2 * kBlock + 4 <= n) {
        if (ForwardBlock(s, in, out)) continue;
        if (!Steps<true>(in, n, s.i + kBlock, out, s)) return Stop<true>(s, in, true);
    }
    return ScanFrom<true>(text, atEnd, out, s);
}

}  // namespace engine::detail
