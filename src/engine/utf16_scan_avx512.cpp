// Built with AVX-512 BW and VBMI2, and called only where the CPU has them
// (scan_kernels.cpp).
#include "utf16_scan_avx512.h"

#include "brow_runs.h"
#include "utf16_scan_steps.h"

#include "utf/code_points.h"

#include <immintrin.h>

#include <algorithm>
#include <array>

namespace engine::detail {

namespace {

constexpr std::size_t kUnits = 32;

// Over the kana block, 64 units a table: the insertion after each kana (0 where there is
// none) with kSmallBit on small kana; and the reverse's classes.
constexpr std::uint16_t kSmallBit = 0x8000;
constexpr std::uint16_t kKeepsNotBrow = 1;
constexpr std::uint16_t kBrow = 2;
// In both: the voicing marks U+3099 and U+309A.
constexpr std::uint16_t kMarkBit = 0x4000;

using Table = std::array<std::array<std::uint16_t, 64>, 3>;

struct Tables {
    Table forward{};
    Table reverse{};
};

constexpr Tables kTables = [] {
    Tables t{};
    for (unsigned k = 0; k < kana::kBlockSize; ++k) {
        const std::uint16_t mark = IsVoicingMark(k) ? kMarkBit : 0;
        t.forward[k / 64][k % 64] = std::uint16_t(kana::kInsertion[k] | (kana::kIsSmall[k] ? kSmallBit : 0) | mark);
        t.reverse[k / 64][k % 64] = std::uint16_t((kana::kKeepsBrow[k] && !kana::kIsBrow[k] ? kKeepsNotBrow : 0) |
                                                  (kana::kIsBrow[k] ? kBrow : 0) | mark);
    }
    return t;
}();

inline __m512i Load(const void* p) { return _mm512_loadu_si512(p); }
inline __m512i Units(std::uint16_t u) { return _mm512_set1_epi16(short(u)); }

// Each unit's entry; 0 outside the kana block.
inline __m512i Lookup(const Table& table, __m512i units) {
    const __m512i k = _mm512_sub_epi16(units, Units(kana::kBlockFirst));
    const __mmask32 first = _mm512_cmplt_epu16_mask(k, Units(64));
    const __mmask32 second = _mm512_cmplt_epu16_mask(_mm512_sub_epi16(k, Units(64)), Units(64));
    const __mmask32 third = _mm512_cmplt_epu16_mask(_mm512_sub_epi16(k, Units(128)), Units(64));
    // A two-table permute takes the index's low six bits: k, k - 64 and k - 128.
    const auto row = [&](const std::array<std::uint16_t, 64>& entries, __mmask32 mask, __m512i into) {
        return _mm512_mask_mov_epi16(into, mask,
                                     _mm512_permutex2var_epi16(Load(entries.data()), k, Load(entries.data() + 32)));
    };
    __m512i v = _mm512_setzero_si512();
    v = row(table[0], first, v);
    v = row(table[1], second, v);
    return row(table[2], third, v);
}

// Where a unit outside the kana block may be a combining mark or the first half of one: for
// each run of 2048 units, the one range that holds its marks (a superset, without the
// punctuation, kanji and full-width forms of Japanese text, so that such text stays on this
// path), and U+DB40, which begins U+E0100..E01EF. The kana tables tell the voicing marks.
struct MarkRanges {
    std::array<std::uint16_t, 32> from{}, count{};
};

constexpr char16_t kSelectorsLead = utf::HighSurrogateOf(0xE0100);
static_assert(utf::HighSurrogateOf(0xE01EF) == kSelectorsLead);

constexpr MarkRanges kMarkRanges = [] {
    MarkRanges t{};
    std::array<unsigned, 32> low{}, high{};
    low.fill(0x10000);
    for (const marks::Range& r : marks::kNonSpacing) {
        for (char32_t c = r.first; c <= r.last; ++c) {
            if (c == marks::kVoiced || c == marks::kSemiVoiced) continue;
            const unsigned unit = marks::FirstUnit(c);
            if (unit == kSelectorsLead) continue;
            low[unit >> 11] = std::min(low[unit >> 11], unit);
            high[unit >> 11] = std::max(high[unit >> 11], unit);
        }
    }
    for (unsigned b = 0; b < 32; ++b) {
        if (low[b] == 0x10000) continue;
        t.from[b] = std::uint16_t(low[b]);
        t.count[b] = std::uint16_t(high[b] - low[b] + 1);
    }
    return t;
}();

inline std::uint32_t MayBeMarksOutsideKana(__m512i units) {
    const __m512i run = _mm512_srli_epi16(units, 11);
    const __m512i from = _mm512_maskz_permutexvar_epi16(~0u, run, Load(kMarkRanges.from.data()));
    const __m512i count = _mm512_maskz_permutexvar_epi16(~0u, run, Load(kMarkRanges.count.data()));
    return _mm512_cmplt_epu16_mask(_mm512_sub_epi16(units, from), count) |
           _mm512_cmpeq_epi16_mask(units, Units(kSelectorsLead));
}

// The same for the unit after a block, by the same ranges: the scalar scans' own test,
// which looks at runs of 16, would send an emoji after a block to them.
constexpr bool MayBeMarkAfter(char16_t unit) {
    const unsigned run = unit >> 11;
    return unsigned(unit - kMarkRanges.from[run]) < kMarkRanges.count[run] || unit == kSelectorsLead ||
           IsVoicingMark(Index(unit));
}

static_assert([] {
    for (const marks::Range& r : marks::kNonSpacing)
        for (char32_t c = r.first; c <= r.last; ++c)
            if (!MayBeMarkAfter(char16_t(marks::FirstUnit(c)))) return false;
    return true;
}());

// Indexes that lay out 16 units of a block, each followed by its insertion (second source).
constexpr auto kSpread = [] {
    std::array<std::array<std::uint16_t, 32>, 2> t{};
    for (unsigned h = 0; h < 2; ++h) {
        for (unsigned j = 0; j < 16; ++j) {
            t[h][2 * j] = std::uint16_t(16 * h + j);
            t[h][2 * j + 1] = std::uint16_t(32 + 16 * h + j);
        }
    }
    return t;
}();

}  // namespace

ScanResult ScanJBAvx512(std::u16string_view text, bool atEnd, char16_t* out, BlockTrace* trace) noexcept {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t o = 0;
    // Each block is decided by the unit after it, so no insertion is pending between blocks.
    // A block with a mark in it or after it goes to the scalar scan, with the rest of the text.
    while (i + kUnits + 1 <= n) {
        const __m512i units = Load(in + i);
        const __m512i entries = Lookup(kTables.forward, units);
        if ((MayBeMarksOutsideKana(units) | _mm512_test_epi16_mask(entries, Units(kMarkBit))) != 0 ||
            MayBeMarkAfter(in[i + kUnits]))
            break;
        if (_mm512_test_epi16_mask(entries, entries) == 0) {
            _mm512_storeu_si512(out + o, units);
            i += kUnits;
            o += kUnits;
            continue;
        }
        const __m512i insertions = _mm512_and_si512(entries, Units(std::uint16_t(~kSmallBit)));
        // Whether the unit after each is small: the next unit's, for the last.
        const std::uint32_t small = _mm512_test_epi16_mask(entries, Units(kSmallBit));
        const std::uint32_t smallNext = (small >> 1) | (std::uint32_t(kana::kIsSmall[Index(in[i + kUnits])]) << 31);
        const std::uint32_t takes = _mm512_test_epi16_mask(insertions, insertions) & ~smallNext;
        constexpr std::uint32_t kUnitsEven = 0x55555555u;
        const std::uint32_t keepLow = kUnitsEven | (_pdep_u32(takes & 0xFFFF, ~kUnitsEven));
        const std::uint32_t keepHigh = kUnitsEven | (_pdep_u32(takes >> 16, ~kUnitsEven));
        const __m512i low = _mm512_permutex2var_epi16(units, Load(kSpread[0].data()), insertions);
        const __m512i high = _mm512_permutex2var_epi16(units, Load(kSpread[1].data()), insertions);
        _mm512_storeu_si512(out + o, _mm512_maskz_compress_epi16(keepLow, low));
        o += unsigned(__builtin_popcount(keepLow));
        _mm512_storeu_si512(out + o, _mm512_maskz_compress_epi16(keepHigh, high));
        o += unsigned(__builtin_popcount(keepHigh));
        i += kUnits;
    }
    // A loop that stopped with a whole block left stopped at a mark.
    if (trace) *trace = {i, 0, i + kUnits + 1 <= n};
    return ScanJBFrom(text, atEnd, out, i, o, 0);
}

ScanResult ScanBJAvx512(std::u16string_view text, bool atEnd, char16_t* out, BlockTrace* trace) noexcept {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t o = 0;
    bool canPair = false;
    bool lastDropped = false;
    while (i + kUnits + 1 <= n) {
        const __m512i units = Load(in + i);
        const __m512i classes = Lookup(kTables.reverse, units);
        if ((MayBeMarksOutsideKana(units) | _mm512_test_epi16_mask(classes, Units(kMarkBit))) != 0 ||
            MayBeMarkAfter(in[i + kUnits]))
            break;
        const std::uint64_t keeps = _mm512_test_epi16_mask(classes, Units(kKeepsNotBrow));
        const std::uint64_t brow = _mm512_test_epi16_mask(classes, Units(kBrow));
        const std::uint32_t keep = ~std::uint32_t(DroppedBrow(keeps, brow, kUnits, canPair, lastDropped));
        _mm512_storeu_si512(out + o, _mm512_maskz_compress_epi16(keep, units));
        o += unsigned(__builtin_popcount(keep));
        i += kUnits;
    }
    if (trace) *trace = {i, 0, i + kUnits + 1 <= n};
    return ScanBJFrom(text, atEnd, out, i, o, canPair, lastDropped);
}

}  // namespace engine::detail
