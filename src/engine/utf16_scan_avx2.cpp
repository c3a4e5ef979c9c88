// Built with AVX2 and BMI2, and called only where the CPU has them (scan_kernels.cpp).
#include "utf16_scan_avx2.h"

#include "brow_runs.h"
#include "combining_marks.h"
#include "kana_rows.h"
#include "utf16_scan_steps.h"

#include <immintrin.h>

#include <array>

namespace engine::detail {

namespace {

constexpr std::size_t kUnits = 32;

inline __m256i Load(const char16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline __m256i Units(std::uint16_t u) { return _mm256_set1_epi16(short(u)); }
inline __m256i Bytes(unsigned char b) { return _mm256_set1_epi8(char(b)); }

// A constant made once a call and hidden from the compiler, which would otherwise build
// it again from an immediate in every block: three instructions, where a register or a
// load from the stack is one.
inline __m256i Kept(__m256i v) {
    asm("" : "+x"(v));
    return v;
}

// Where a unit may be a combining mark or the first half of one: a few ranges that hold
// every mark but the voicing marks (which the kana tables tell), wide enough to be few and
// narrow enough to leave out the punctuation, symbols, kanji, full-width forms and emoji
// of Japanese text. AVX2 has no 16-bit lookup: a range is two operations.
struct UnitRange {
    char16_t first, last;
};

constexpr UnitRange kMarkRanges[] = {
    {0x0300, 0x1DFF}, {0x20D0, 0x20FF}, {0x2CEF, 0x2DFF}, {0x302A, 0x302D}, {0x3099, 0x309A},
    {0xA66F, 0xABFF}, {0xFB1E, 0xFE2F}, {0xD800, 0xD83A}, {0xDB40, 0xDB40},
};

constexpr bool InMarkRanges(unsigned unit) {
    for (const UnitRange& r : kMarkRanges)
        if (unit >= r.first && unit <= r.last) return true;
    return false;
}

// Every mark is in them, and in the kana block only the voicing marks.
static_assert([] {
    for (const marks::Range& r : marks::kNonSpacing)
        for (char32_t c = r.first; c <= r.last; ++c)
            if (!InMarkRanges(marks::FirstUnit(c))) return false;
    for (unsigned u = kana::kBlockFirst; u < kana::kBlockFirst + kana::kBlockSize; ++u)
        if (InMarkRanges(u) != (u == marks::kVoiced || u == marks::kSemiVoiced)) return false;
    return true;
}());

// The unsigned `unit - first <= last - first` with the signed compare AVX2 has: the
// range shifted by 0x8000, and its size less 0x8000.
struct RangeTest {
    __m256i shift, size;
};

inline RangeTest TestOf(UnitRange r) {
    return {Units(std::uint16_t(r.first + 0x8000)), Units(std::uint16_t(r.last - r.first + 1 + 0x8000))};
}

inline __m256i InRange(__m256i units, RangeTest r) {
    return _mm256_cmpgt_epi16(r.size, _mm256_sub_epi16(units, r.shift));
}

// One bit a unit, the first lowest, of two 16-unit masks.
inline std::uint32_t Bits(__m256i low, __m256i high) {
    return std::uint32_t(_mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8)));
}

template <std::size_t N>
inline std::uint32_t InRanges(__m256i low, __m256i high, const RangeTest (&ranges)[N]) {
    __m256i inLow = InRange(low, ranges[0]), inHigh = InRange(high, ranges[0]);
    for (std::size_t k = 1; k < N; ++k) {
        inLow = _mm256_or_si256(inLow, InRange(low, ranges[k]));
        inHigh = _mm256_or_si256(inHigh, InRange(high, ranges[k]));
    }
    return Bits(inLow, inHigh);
}

// The same, coarser and cheaper, for a first look: most Japanese text has nothing in them
// (the voicing marks are looked for in the kana indexes).
constexpr UnitRange kMarkAreas[] = {{0x0300, 0x2DFF}, {0x302A, 0x302D}, {0xA66F, 0xFE2F}};
static_assert([] {
    for (const UnitRange& range : kMarkRanges) {
        bool inArea = range.first == marks::kVoiced && range.last == marks::kSemiVoiced;
        for (const UnitRange& area : kMarkAreas)
            inArea = inArea || (range.first >= area.first && range.last <= area.last);
        if (!inArea) return false;
    }
    return true;
}());

// The same for one unit, the one after a block.
inline bool MayBeMarkAt(char16_t unit) {
    bool inArea = unit == marks::kVoiced || unit == marks::kSemiVoiced;
    for (const UnitRange& r : kMarkAreas) inArea |= unsigned(unit - r.first) <= unsigned(r.last - r.first);
    return inArea && InMarkRanges(unit);
}

// The constants of a first look for marks, made once a call.
struct MarkAreas {
    RangeTest areas[std::size(kMarkAreas)];
    __m256i voiced = Kept(Bytes(kana::Index(char16_t(marks::kVoiced))));
    __m256i one = Kept(Bytes(1));

    MarkAreas() {
        for (std::size_t k = 0; k < std::size(kMarkAreas); ++k) {
            const RangeTest test = TestOf(kMarkAreas[k]);
            areas[k] = {Kept(test.shift), Kept(test.size)};
        }
    }
};

// Where the 32 units at `low` and `high` may be combining marks, among the units at
// `where`; `k` their kana indexes.
inline std::uint32_t MayBeMarks(__m256i low, __m256i high, __m256i k, std::uint32_t where, const MarkAreas& c) {
    const __m256i fromVoiced = _mm256_sub_epi8(k, c.voiced);
    const std::uint32_t voicing =
        std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(fromVoiced, c.one), fromVoiced)));
    if (((voicing | InRanges(low, high, c.areas)) & where) == 0) [[likely]]
        return 0;
    RangeTest ranges[std::size(kMarkRanges)];
    for (std::size_t r = 0; r < std::size(kMarkRanges); ++r) ranges[r] = TestOf(kMarkRanges[r]);
    return InRanges(low, high, ranges) & where;
}

// The constants both directions take, made once a call.
struct KanaConstants {
    __m256i first = Kept(Units(kana::kBlockFirst));
    __m256i size = Kept(Units(kana::kBlockSize));
    __m256i outside = Kept(Bytes(kana::kBlockSize));
    __m256i katakana = Kept(Bytes(kana::kKatakanaShift));
};

// A block's 32 units as bytes, first lowest: each unit's index in the kana block
// (code point less U+3040), C0 for every unit outside it.
inline __m256i KanaIndexes(__m256i low, __m256i high, const KanaConstants& c) {
    const __m256i k0 = _mm256_min_epu16(_mm256_sub_epi16(low, c.first), c.size);
    const __m256i k1 = _mm256_min_epu16(_mm256_sub_epi16(high, c.first), c.size);
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(k0, k1), 0xD8);
}

// The index modulo 0x60: a katakana as its hiragana; C0 becomes 60, past every row.
inline __m256i Hiragana(__m256i k, const KanaConstants& c) {
    return _mm256_min_epu8(k, _mm256_sub_epi8(k, c.katakana));
}

// For each eight units' insertions (a bit a unit), the two byte shuffles that lay out
// the eight units, each followed by its insertion: 32 bytes (16 units) of output, each
// half of which takes from the units (the first shuffle) or from their insertions (the
// second), both held in each half of a register.
struct Spread {
    std::array<unsigned char, 32> units, insertions;
};

constexpr auto kSpreadEight = [] {
    std::array<Spread, 256> t{};
    for (unsigned inserts = 0; inserts < 256; ++inserts) {
        Spread& s = t[inserts];
        s.units.fill(0x80);
        s.insertions.fill(0x80);
        unsigned to = 0;
        for (unsigned j = 0; j < 8; ++j) {
            s.units[2 * to] = static_cast<unsigned char>(2 * j);
            s.units[2 * to + 1] = static_cast<unsigned char>(2 * j + 1);
            ++to;
            if (inserts >> j & 1) {
                s.insertions[2 * to] = static_cast<unsigned char>(2 * j);
                s.insertions[2 * to + 1] = static_cast<unsigned char>(2 * j + 1);
                ++to;
            }
        }
    }
    return t;
}();

// For each mask of eight units to keep, the byte shuffle that packs them to the front.
constexpr auto kPackEight = [] {
    std::array<std::array<unsigned char, 16>, 256> t{};
    for (unsigned keep = 0; keep < 256; ++keep) {
        unsigned to = 0;
        for (unsigned j = 0; j < 8; ++j) {
            if (!(keep >> j & 1)) continue;
            t[keep][to++] = static_cast<unsigned char>(2 * j);
            t[keep][to++] = static_cast<unsigned char>(2 * j + 1);
        }
        while (to < 16) t[keep][to++] = 0x80;
    }
    return t;
}();

// A block that is written as it is.
inline void Copy(__m256i low, __m256i high, char16_t* out, std::size_t& i, std::size_t& o) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o + 16), high);
    i += kUnits;
    o += kUnits;
}

inline __m128i Row(const std::array<unsigned char, 16>& row) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.data()));
}

// Writes eight units, each followed by its insertion where `inserts` says, at out + o:
// `units` and `insertions` hold the eight and their insertions in each half.
inline void SpreadEight(__m256i units, __m256i insertions, unsigned inserts, char16_t* out, std::size_t o) {
    const Spread& s = kSpreadEight[inserts];
    const auto load = [](const std::array<unsigned char, 32>& row) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.data()));
    };
    const __m256i laid = _mm256_or_si256(_mm256_shuffle_epi8(units, load(s.units)),
                                         _mm256_shuffle_epi8(insertions, load(s.insertions)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), laid);
}

}  // namespace

ScanResult ScanJBAvx2(std::u16string_view text, bool atEnd, char16_t* out, BlockTrace* trace) noexcept {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t o = 0;
    const KanaConstants kana;
    const MarkAreas areas;
    const __m256i lowNibble = Kept(Bytes(0x0F)), insertionLow = Kept(Bytes(0x6F));
    const __m256i insertionHigh = Kept(Units(0x3000));
    // Each block is decided by the unit after it, so no insertion is pending between blocks.
    // A mark after a kana that takes an insertion, in the block or just after it, sends the
    // rest of the text to the scalar scan, which reads marks.
    while (i + kUnits + 1 <= n) {
        const __m256i low = Load(in + i);
        const __m256i high = Load(in + i + 16);
        const __m256i k = KanaIndexes(low, high, kana);
        const __m256i outside = _mm256_cmpeq_epi8(k, kana.outside);
        if (_mm256_movemask_epi8(outside) == -1) {
            Copy(low, high, out, i, o);
            continue;
        }
        const __m256i y = Hiragana(k, kana);
        const __m256i entry = _mm256_andnot_si256(outside, KanaEntries(y));
        const __m256i step = _mm256_and_si256(entry, lowNibble);
        const std::uint32_t takes =
            std::uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(step, _mm256_setzero_si256())));
        const char16_t next = in[i + kUnits];
        if ((MayBeMarks(low, high, k, takes << 1, areas) | ((takes >> 31) & unsigned(MayBeMarkAt(next)))) != 0) break;
        const std::uint32_t small = std::uint32_t(_mm256_movemask_epi8(_mm256_add_epi8(entry, entry)));
        const std::uint32_t inserts = takes & ~((small >> 1) | (std::uint32_t(kana::kIsSmall[Index(next)]) << 31));
        // Each insertion's low byte: 70 + its step for hiragana, D0 for katakana (k - y is 60).
        const __m256i insertion = _mm256_add_epi8(_mm256_sub_epi8(k, y), _mm256_add_epi8(step, insertionLow));
        const __m256i lowInsertions =
            _mm256_or_si256(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(insertion)), insertionHigh);
        const __m256i highInsertions =
            _mm256_or_si256(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(insertion, 1)), insertionHigh);
        // Eight units, and eight insertions, in both halves of a register.
        const __m256i groups[4][2] = {
            {_mm256_permute4x64_epi64(low, 0x44), _mm256_permute4x64_epi64(lowInsertions, 0x44)},
            {_mm256_permute4x64_epi64(low, 0xEE), _mm256_permute4x64_epi64(lowInsertions, 0xEE)},
            {_mm256_permute4x64_epi64(high, 0x44), _mm256_permute4x64_epi64(highInsertions, 0x44)},
            {_mm256_permute4x64_epi64(high, 0xEE), _mm256_permute4x64_epi64(highInsertions, 0xEE)}};
        std::size_t at = o;
        for (unsigned g = 0; g < 4; ++g) {
            const unsigned eight = (inserts >> (8 * g)) & 0xFF;
            SpreadEight(groups[g][0], groups[g][1], eight, out, at);
            at += 8 + unsigned(__builtin_popcount(eight));
        }
        o += kUnits + unsigned(__builtin_popcount(inserts));
        i += kUnits;
    }
    _mm256_zeroupper();
    // A loop that stopped with a whole block left stopped at a mark.
    if (trace) *trace = {i, 0, i + kUnits + 1 <= n};
    return ScanJBFrom(text, atEnd, out, i, o, 0);
}

ScanResult ScanBJAvx2(std::u16string_view text, bool atEnd, char16_t* out, BlockTrace* trace) noexcept {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t o = 0;
    bool canPair = false;
    bool lastDropped = false;
    const KanaConstants kana;
    const MarkAreas areas;
    // ば..ぼ every third code point from ば, in hiragana and (as their hiragana) katakana.
    const __m256i browSteps = Kept(_mm256_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0,  //
                                                    -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0));
    const __m256i one = Kept(Bytes(1)), lastKeeping = Kept(Bytes(0x52)), vu = Kept(Bytes(0xB4)),
                  longVowel = Kept(Bytes(0xBC)), ba = Kept(Bytes(0x30)), row = Kept(Bytes(0x70));
    while (i + kUnits + 1 <= n) {
        const __m256i low = Load(in + i);
        const __m256i high = Load(in + i + 16);
        const __m256i k = KanaIndexes(low, high, kana);
        if (!(canPair | lastDropped) && _mm256_movemask_epi8(_mm256_cmpeq_epi8(k, kana.outside)) == -1) {
            Copy(low, high, out, i, o);
            continue;
        }
        const __m256i y = Hiragana(k, kana);
        // ぁ..ん and ァ..ン are 1..53 as hiragana; ヴ and ー are B4 and BC.
        const __m256i fromSmallA = _mm256_sub_epi8(y, one);
        const __m256i keepsBrow =
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(fromSmallA, lastKeeping), fromSmallA),
                            _mm256_or_si256(_mm256_cmpeq_epi8(k, vu), _mm256_cmpeq_epi8(k, longVowel)));
        const __m256i brow = _mm256_shuffle_epi8(browSteps, _mm256_adds_epu8(_mm256_sub_epi8(y, ba), row));
        const std::uint32_t keeps = std::uint32_t(_mm256_movemask_epi8(_mm256_andnot_si256(brow, keepsBrow)));
        const std::uint32_t browBits = std::uint32_t(_mm256_movemask_epi8(brow));
        // A mark matters after a kana that can pair or a b-row kana dropped; the block's first
        // unit follows the last block's last.
        if (MayBeMarks(low, high, k, ((keeps | browBits) << 1) | std::uint32_t(canPair | lastDropped), areas) != 0)
            break;
        const std::uint32_t keep = ~std::uint32_t(DroppedBrow(keeps, browBits, kUnits, canPair, lastDropped));
        if (keep == ~std::uint32_t(0)) {
            Copy(low, high, out, i, o);
            continue;
        }
        for (unsigned g = 0; g < 4; ++g) {
            const unsigned eight = (keep >> (8 * g)) & 0xFF;
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8 * g));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_shuffle_epi8(units, Row(kPackEight[eight])));
            o += unsigned(__builtin_popcount(eight));
        }
        i += kUnits;
    }
    _mm256_zeroupper();
    if (trace) *trace = {i, 0, i + kUnits + 1 <= n};
    return ScanBJFrom(text, atEnd, out, i, o, canPair, lastDropped);
}

}  // namespace engine::detail
