// Built with AVX2 and BMI2, and called only where the CPU has them (scan_kernels.cpp).
#include "utf8_scan_avx2.h"

#include "kana_rows.h"
#include "utf8_scan_driver.h"

#include <array>
#include <cassert>

namespace engine::detail {

namespace {

inline __m256i Load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline __m256i Bytes(char c) { return _mm256_set1_epi8(c); }

// The constant 32 bytes C, hidden from the compiler when `Kept`: it would otherwise
// broadcast each again in every block, where the reverse has registers to keep them in
// (the forward has not, and spills them).
template <bool Kept, char C>
inline __m256i Constant() {
    __m256i v = _mm256_set1_epi8(C);
    if constexpr (Kept) asm("" : "+x"(v));
    return v;
}
template <bool Kept, char C>
inline __m256i AtLeast(__m256i v) { return _mm256_cmpeq_epi8(_mm256_max_epu8(v, Constant<Kept, C>()), v); }
template <bool Kept, char C>
inline __m256i AtMost(__m256i v) { return _mm256_cmpeq_epi8(_mm256_min_epu8(v, Constant<Kept, C>()), v); }

inline std::uint64_t BitsOf(__m256i v) { return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(v))); }

// Where a character that may be a combining mark starts, among the three-byte ones (a
// superset; see MayBeMark in mark_scan.h), told by five 16-entry byte lookups, one for
// each of the lead's low nibble and the second and third bytes' nibbles (their high nibbles
// are 8..B in valid text, and the lead's is E where `leads` says so). Each entry is the set
// of classes of characters that nibble allows; a character is a candidate where all five
// share a class. The classes: U+0800..1FFF; U+20C0..20FF; U+2C40..2DFF's rows B1, B3, B5
// and B7; U+302A..302D; U+3099..309A; U+A400..ABFF (all of the marks from U+A640 on, for
// want of a ninth class); U+FB00..FB3F; U+FE00..FE3F. Five lookups and four ands instead of
// some twenty-five compares: AVX2 has no 64-entry byte lookup.
struct MarkClass {
    std::uint16_t lead, secondHigh, secondLow, thirdHigh, thirdLow;  // the nibbles each allows
};

constexpr std::uint16_t kAnyNibble = 0xFFFF;

constexpr std::uint16_t Nibbles(unsigned first, unsigned last) {
    return static_cast<std::uint16_t>(((1u << (last + 1)) - 1) & ~((1u << first) - 1));
}

constexpr MarkClass kMarkClasses[8] = {
    {Nibbles(0x0, 0x1), kAnyNibble, kAnyNibble, kAnyNibble, kAnyNibble},
    {Nibbles(0x2, 0x2), Nibbles(0x8, 0x8), Nibbles(0x3, 0x3), kAnyNibble, kAnyNibble},
    {Nibbles(0x2, 0x2), Nibbles(0xB, 0xB), 0b10101010, kAnyNibble, kAnyNibble},
    {Nibbles(0x3, 0x3), Nibbles(0x8, 0x8), Nibbles(0x0, 0x0), Nibbles(0xA, 0xA), Nibbles(0xA, 0xD)},
    {Nibbles(0x3, 0x3), Nibbles(0x8, 0x8), Nibbles(0x2, 0x2), Nibbles(0x9, 0x9), Nibbles(0x9, 0xA)},
    {Nibbles(0xA, 0xA), Nibbles(0x9, 0xA), kAnyNibble, kAnyNibble, kAnyNibble},
    {Nibbles(0xF, 0xF), Nibbles(0xA, 0xA), Nibbles(0xC, 0xC), kAnyNibble, kAnyNibble},
    {Nibbles(0xF, 0xF), Nibbles(0xB, 0xB), Nibbles(0x8, 0x8), kAnyNibble, kAnyNibble},
};

using NibbleTable = std::array<unsigned char, 16>;

struct MarkNibbleTables {
    NibbleTable lead{}, secondHigh{}, secondLow{}, thirdHigh{}, thirdLow{};
};

constexpr MarkNibbleTables kMarkNibbles = [] {
    MarkNibbleTables t{};
    for (unsigned c = 0; c < 8; ++c) {
        const MarkClass& m = kMarkClasses[c];
        for (unsigned n = 0; n < 16; ++n) {
            const auto add = [&](NibbleTable& table, std::uint16_t allowed) {
                if (allowed >> n & 1) table[n] = static_cast<unsigned char>(table[n] | 1u << c);
            };
            add(t.lead, m.lead);
            add(t.secondHigh, m.secondHigh);
            add(t.secondLow, m.secondLow);
            add(t.thirdHigh, m.thirdHigh);
            add(t.thirdLow, m.thirdLow);
        }
    }
    return t;
}();

constexpr bool IsMarkCandidate(char32_t cp) {
    const unsigned lead = 0xE0 | cp >> 12, second = 0x80 | (cp >> 6 & 0x3F), third = 0x80 | (cp & 0x3F);
    return (kMarkNibbles.lead[lead & 0xF] & kMarkNibbles.secondHigh[second >> 4] & kMarkNibbles.secondLow[second & 0xF] &
            kMarkNibbles.thirdHigh[third >> 4] & kMarkNibbles.thirdLow[third & 0xF]) != 0;
}

// Every mark of three bytes in UTF-8 is a candidate, and no kana but the voicing marks.
static_assert([] {
    for (const marks::Range& r : marks::kNonSpacing)
        for (char32_t cp = r.first; cp <= r.last; ++cp)
            if (cp >= 0x800 && cp < 0x10000 && !IsMarkCandidate(cp)) return false;
    for (char32_t cp = kana::kBlockFirst; cp < kana::kBlockFirst + kana::kBlockSize; ++cp)
        if (IsMarkCandidate(cp) != (cp == marks::kVoiced || cp == marks::kSemiVoiced)) return false;
    return true;
}());

inline __m256i Lookup(const NibbleTable& table, __m256i nibbles) {
    const __m256i t = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
    return _mm256_shuffle_epi8(t, nibbles);
}

// One bit a byte, for the 32 bytes; `leads` (of the same bytes) keeps the three-byte leads.
inline std::uint64_t MayBeMarks(__m256i lead, __m256i second, __m256i third, std::uint64_t leads) {
    const __m256i low = _mm256_set1_epi8(0x0F);
    const auto lowNibbles = [&](__m256i v) { return _mm256_and_si256(v, low); };
    const auto highNibbles = [&](__m256i v) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), low); };
    const __m256i classes = _mm256_and_si256(
        _mm256_and_si256(Lookup(kMarkNibbles.lead, lowNibbles(lead)), Lookup(kMarkNibbles.secondHigh, highNibbles(second))),
        _mm256_and_si256(Lookup(kMarkNibbles.secondLow, lowNibbles(second)),
                         _mm256_and_si256(Lookup(kMarkNibbles.thirdHigh, highNibbles(third)),
                                          Lookup(kMarkNibbles.thirdLow, lowNibbles(third)))));
    const std::uint64_t none = BitsOf(_mm256_cmpeq_epi8(classes, _mm256_setzero_si256()));
    return ~none & leads;
}

// The block's bits for its 32 bytes from `shift` on (`next`, `third`: the same bytes one
// and two further; `Kept`: see Constant).
template <bool Kept>
inline void AddHalf(BlockBits& bits, __m256i bytes, __m256i next, __m256i third, unsigned shift) {
    const __m256i secondHigh = AtLeast<Kept, char(0xA0)>(next);
    bits.high |= BitsOf(bytes) << shift;
    bits.continuation |=
        BitsOf(_mm256_cmpeq_epi8(_mm256_and_si256(bytes, Constant<Kept, char(0xC0)>()), Constant<Kept, char(0x80)>()))
        << shift;
    const std::uint64_t leads =
        BitsOf(_mm256_cmpeq_epi8(_mm256_and_si256(bytes, Constant<Kept, char(0xF0)>()), Constant<Kept, char(0xE0)>()));
    bits.leads |= leads << shift;
    bits.marks |= MayBeMarks(bytes, next, third, leads) << shift;
    // No overlong forms (E0 needs A0..BF next) and no surrogates (ED needs 80..9F next).
    bits.badSecond |=
        BitsOf(_mm256_or_si256(_mm256_andnot_si256(secondHigh, _mm256_cmpeq_epi8(bytes, Constant<Kept, char(0xE0)>())),
                               _mm256_and_si256(secondHigh, _mm256_cmpeq_epi8(bytes, Constant<Kept, char(0xED)>()))))
        << shift;
}

// For each mask of eight bytes to keep, the byte shuffle that packs them to the front.
constexpr auto kPack = [] {
    std::array<std::uint64_t, 256> t{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t shuffle = 0;
        unsigned to = 0;
        for (unsigned from = 0; from < 8; ++from)
            if (mask >> from & 1) shuffle |= std::uint64_t(from) << (8 * to++);
        t[mask] = shuffle;
    }
    return t;
}();

// The reverse's classes of the characters starting in 32 bytes at p, found by comparing
// the second and third bytes with the kana block's ranges (AVX2 has no 64-entry byte
// lookup): `keeps`, after which a b-row kana is dropped (ぁ..ん, ァ..ヴ, ー, less the
// b-row kana), and `brow` (ば び ぶ べ ぼ, バ ビ ブ ベ ボ).
struct HalfClasses {
    __m256i keeps, brow;
};

inline HalfClasses ReverseClasses(__m256i bytes, __m256i second, __m256i third) {
    const __m256i hiragana = _mm256_cmpeq_epi8(second, Constant<true, char(0x81)>());  // U+3040..307F
    const __m256i middle = _mm256_cmpeq_epi8(second, Constant<true, char(0x82)>());    // U+3080..30BF
    const __m256i katakana = _mm256_cmpeq_epi8(second, Constant<true, char(0x83)>());  // U+30C0..30FF
    const __m256i e3 = _mm256_cmpeq_epi8(bytes, Constant<true, char(0xE3)>());
    // ば is E3 81 B0 and バ E3 83 90, the others every third code point after them.
    const __m256i fromBa = _mm256_sub_epi8(
        third, _mm256_or_si256(Constant<true, char(0x90)>(), _mm256_and_si256(hiragana, Constant<true, 0x20>())));
    const __m256i browSteps = _mm256_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0,  //
                                               -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
    const __m256i brow = _mm256_and_si256(
        _mm256_and_si256(e3, _mm256_or_si256(hiragana, katakana)),
        _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_and_si256(fromBa, Constant<true, char(0xF0)>()), _mm256_setzero_si256()),
            _mm256_shuffle_epi8(browSteps, fromBa)));
    const __m256i keeps = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(hiragana, AtLeast<true, char(0x81)>(third)),
                        _mm256_and_si256(middle, _mm256_or_si256(AtMost<true, char(0x93)>(third),
                                                                 AtLeast<true, char(0xA1)>(third)))),
        _mm256_and_si256(katakana, _mm256_or_si256(AtMost<true, char(0xB4)>(third),
                                                   _mm256_cmpeq_epi8(third, Constant<true, char(0xBC)>()))));
    return {_mm256_andnot_si256(brow, _mm256_and_si256(e3, keeps)), brow};
}

// One block of 64 bytes at s.i, if it holds only ASCII and three-byte characters.
inline bool ReverseBlock(State& s, const unsigned char* in, char* out) noexcept {
    const unsigned char* p = in + s.i;
    BlockBits bits{};
    std::uint64_t keepsAt = 0, browAt = 0;
    __m256i halves[2];
    for (unsigned h = 0; h < 2; ++h) {
        const __m256i bytes = Load(p + 32 * h);
        const __m256i second = Load(p + 32 * h + 1);
        const __m256i third = Load(p + 32 * h + 2);
        halves[h] = bytes;
        const HalfClasses classes = ReverseClasses(bytes, second, third);
        const unsigned shift = 32 * h;
        AddHalf<true>(bits, bytes, second, third, shift);
        keepsAt |= BitsOf(classes.keeps) << shift;
        browAt |= BitsOf(classes.brow) << shift;
    }
    const unsigned end = WholeCharacters(bits);
    if (end == 0) return false;
    const std::uint64_t starts = ~bits.continuation & Below(end);
    const std::uint64_t keep = ReverseKeep(keepsAt & bits.leads, browAt & bits.leads, starts, end, s);
    std::size_t o = s.o;
    if (keep == ~std::uint64_t(0)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), halves[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o + 32), halves[1]);
        o += kBlock;
    } else {
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned mask = unsigned(keep >> (8 * k)) & 0xFF;
            const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * k));
            const __m128i shuffle = _mm_cvtsi64_si128(static_cast<long long>(kPack[mask]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_shuffle_epi8(eight, shuffle));
            o += unsigned(__builtin_popcount(mask));
        }
    }
    s.o = o;
    s.i += end;
    return true;
}

// For each four bytes' insertion ends (a bit a byte), the shuffle that lays out the four
// bytes, each followed by its insertion: from a source holding the four bytes, then the
// insertions' second and third bytes at the same places, then E3 four times.
constexpr auto kSpreadFour = [] {
    std::array<std::array<unsigned char, 16>, 16> t{};
    for (unsigned ends = 0; ends < 16; ++ends) {
        unsigned to = 0;
        for (unsigned j = 0; j < 4; ++j) {
            t[ends][to++] = static_cast<unsigned char>(j);
            if (ends >> j & 1) {
                t[ends][to++] = 12;
                t[ends][to++] = static_cast<unsigned char>(4 + j);
                t[ends][to++] = static_cast<unsigned char>(8 + j);
            }
        }
        while (to < 16) t[ends][to++] = 0x80;
    }
    return t;
}();

// One block of 64 bytes at s.i (at least 2: the kana are looked up from where they end,
// two bytes back), if it holds only ASCII and three-byte characters (see PlanForward).
[[gnu::always_inline]] inline bool ForwardBlock(State& s, const unsigned char* in, char* out) noexcept {
    assert(s.i >= 2);  // the loads below start two bytes before the block
    const unsigned char* p = in + s.i;
    BlockBits bits{};
    std::uint64_t takesAtEnd = 0, smallAtEnd = 0;
    __m256i second[2], third[2];  // each insertion's, where its kana ends
    for (unsigned h = 0; h < 2; ++h) {
        const __m256i bytes = Load(p + 32 * h);
        const __m256i next = Load(p + 32 * h + 1);
        const unsigned shift = 32 * h;
        AddHalf<false>(bits, bytes, next, Load(p + 32 * h + 2), shift);

        // Seen from a character's last byte.
        const __m256i lead = Load(p + 32 * h - 2);
        const __m256i middle = Load(p + 32 * h - 1);
        const __m256i hiragana = _mm256_cmpeq_epi8(middle, Bytes(char(0x81)));
        const __m256i mixed = _mm256_cmpeq_epi8(middle, Bytes(char(0x82)));  // む..ゟ and ゠..ソ
        const __m256i katakanaRow = _mm256_cmpeq_epi8(middle, Bytes(char(0x83)));
        const __m256i kana = _mm256_and_si256(_mm256_cmpeq_epi8(lead, Bytes(char(0xE3))),
                                              _mm256_or_si256(_mm256_or_si256(hiragana, mixed), katakanaRow));
        const __m256i katakana =
            _mm256_or_si256(katakanaRow, _mm256_and_si256(mixed, AtLeast<false, char(0xA0)>(bytes)));
        // The code point less U+3040, modulo 0x60: the last byte less 80, C0, A0 or 60.
        __m256i less = _mm256_blendv_epi8(Bytes(0x40), Bytes(char(0xA0)), katakana);
        less = _mm256_blendv_epi8(less, Bytes(char(0x80)), hiragana);
        less = _mm256_blendv_epi8(less, Bytes(0x60), katakanaRow);
        const __m256i y = _mm256_sub_epi8(bytes, less);
        const __m256i entry = _mm256_and_si256(KanaEntries(y), kana);
        const __m256i step = _mm256_and_si256(entry, Bytes(0x0F));
        takesAtEnd |= BitsOf(_mm256_cmpgt_epi8(step, _mm256_setzero_si256())) << shift;
        smallAtEnd |= BitsOf(_mm256_cmpeq_epi8(_mm256_and_si256(entry, Bytes(char(kSmall))), Bytes(char(kSmall))))
                      << shift;
        second[h] = _mm256_blendv_epi8(Bytes(char(0x81)), Bytes(char(0x83)), katakana);
        third[h] = _mm256_add_epi8(_mm256_blendv_epi8(Bytes(char(0xB0 - kTakes)), Bytes(char(0x90 - kTakes)), katakana),
                                   step);
    }
    const unsigned end = WholeCharacters(bits);
    if (end == 0) return false;
    const std::uint64_t starts = ~bits.continuation & Below(end);
    // Back to where the characters start; those ending at 0 or 1 began in the last block.
    const std::uint64_t takes = (takesAtEnd >> 2) & bits.leads;
    const std::uint64_t small = (smallAtEnd >> 2) & bits.leads;
    const ForwardPlan plan = PlanForward(p, takes, small, starts);
    FlushPending(s, out, small & 1);
    std::size_t o = s.o;
    const std::size_t done = o + end + 3 * unsigned(__builtin_popcountll(plan.inserts));

    // Four bytes at a time: each of the four followed by its insertion, if any. Bytes past
    // the whole characters are written too, and written over by what comes next.
    const std::uint64_t ends = plan.inserts << 2;
    const __m128i e3 = _mm_set1_epi8(char(0xE3));
    for (unsigned q = 0; q < 4; ++q) {
        const unsigned h = q / 2;
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
        const __m128i s2 = q % 2 ? _mm256_extracti128_si256(second[h], 1) : _mm256_castsi256_si128(second[h]);
        const __m128i s3 = q % 2 ? _mm256_extracti128_si256(third[h], 1) : _mm256_castsi256_si128(third[h]);
        const __m128i low = _mm_unpacklo_epi32(b, s2), lowRest = _mm_unpacklo_epi32(s3, e3);
        const __m128i high = _mm_unpackhi_epi32(b, s2), highRest = _mm_unpackhi_epi32(s3, e3);
        const __m128i sources[4] = {_mm_unpacklo_epi64(low, lowRest), _mm_unpackhi_epi64(low, lowRest),
                                    _mm_unpacklo_epi64(high, highRest), _mm_unpackhi_epi64(high, highRest)};
        for (unsigned c = 0; c < 4; ++c) {
            const unsigned four = unsigned(ends >> (16 * q + 4 * c)) & 0xF;
            const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpreadFour[four].data()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_shuffle_epi8(sources[c], shuffle));
            o += 4 + 3 * unsigned(__builtin_popcount(four));
        }
    }
    s.o = done;
    s.pending = plan.pending;
    s.i += end;
    return true;
}

template <bool Forward>
inline bool AsciiBlock(State& s, const unsigned char* in, char* out) noexcept {
    const __m256i low = Load(in + s.i);
    const __m256i high = Load(in + s.i + 32);
    if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) != 0) return false;
    BeforeAscii<Forward>(s, out);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + s.o), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + s.o + 32), high);
    s.o += kBlock;
    s.i += kBlock;
    return true;
}

// The block step of the shared scan (utf8_scan_driver.h).
struct Avx2Blocks {
    template <bool Forward>
    [[gnu::always_inline]] static bool TakeBlock(State& s, const unsigned char* in, char* out) noexcept {
        if (AsciiBlock<Forward>(s, in, out)) return true;
        if constexpr (Forward) {
            // Not at the text's start, where the lookups two bytes back would read before it:
            // once a text, and marked so, or GCC lays the scalar steps across the loop's path.
            if (s.i < 2) [[unlikely]]
                return false;
            return ForwardBlock(s, in, out);
        } else {
            return ReverseBlock(s, in, out);
        }
    }
};

}  // namespace

Utf8ScanResult ScanJBUtf8Avx2(std::string_view text, bool atEnd, char* out, BlockTrace* trace) noexcept {
    return ScanWithKernel<Avx2Blocks, true>(text, atEnd, out, trace);
}

Utf8ScanResult ScanBJUtf8Avx2(std::string_view text, bool atEnd, char* out, BlockTrace* trace) noexcept {
    return ScanWithKernel<Avx2Blocks, false>(text, atEnd, out, trace);
}

}  // namespace engine::detail
