// Built with AVX2 and BMI2, and called only where the CPU has them (scan_kernels.cpp).
#include "utf8_scan_avx2.h"

#include "utf8_block_masks.h"

#include <array>

namespace engine::detail {

namespace {

inline __m256i Load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline __m256i Bytes(char c) { return _mm256_set1_epi8(c); }
inline std::uint64_t Bits(__m256i low, __m256i high) {
    return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(low))) |
           (std::uint64_t(std::uint32_t(_mm256_movemask_epi8(high))) << 32);
}
inline __m256i AtLeast(__m256i v, char c) { return _mm256_cmpeq_epi8(_mm256_max_epu8(v, Bytes(c)), v); }
inline __m256i AtMost(__m256i v, char c) { return _mm256_cmpeq_epi8(_mm256_min_epu8(v, Bytes(c)), v); }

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
    const __m256i hiragana = _mm256_cmpeq_epi8(second, Bytes(char(0x81)));   // U+3040..307F
    const __m256i middle = _mm256_cmpeq_epi8(second, Bytes(char(0x82)));     // U+3080..30BF
    const __m256i katakana = _mm256_cmpeq_epi8(second, Bytes(char(0x83)));   // U+30C0..30FF
    const __m256i e3 = _mm256_cmpeq_epi8(bytes, Bytes(char(0xE3)));
    // ば is E3 81 B0 and バ E3 83 90, the others every third code point after them.
    const __m256i fromBa =
        _mm256_sub_epi8(third, _mm256_or_si256(Bytes(char(0x90)), _mm256_and_si256(hiragana, Bytes(0x20))));
    const __m256i browSteps = _mm256_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0,  //
                                               -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
    const __m256i brow = _mm256_and_si256(
        _mm256_and_si256(e3, _mm256_or_si256(hiragana, katakana)),
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(fromBa, Bytes(char(0xF0))), _mm256_setzero_si256()),
                         _mm256_shuffle_epi8(browSteps, fromBa)));
    const __m256i keeps = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(hiragana, AtLeast(third, char(0x81))),
                        _mm256_and_si256(middle, _mm256_or_si256(AtMost(third, char(0x93)), AtLeast(third, char(0xA1))))),
        _mm256_and_si256(katakana,
                         _mm256_or_si256(AtMost(third, char(0xB4)), _mm256_cmpeq_epi8(third, Bytes(char(0xBC))))));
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
        const __m256i secondHigh = AtLeast(second, char(0xA0));
        const HalfClasses classes = ReverseClasses(bytes, second, third);
        const unsigned shift = 32 * h;
        const auto bitsOf = [](__m256i v) { return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(v))); };
        bits.high |= bitsOf(bytes) << shift;
        bits.continuation |=
            bitsOf(_mm256_cmpeq_epi8(_mm256_and_si256(bytes, Bytes(char(0xC0))), Bytes(char(0x80)))) << shift;
        bits.leads |= bitsOf(_mm256_cmpeq_epi8(_mm256_and_si256(bytes, Bytes(char(0xF0))), Bytes(char(0xE0)))) << shift;
        bits.badSecond |= bitsOf(_mm256_or_si256(
                              _mm256_andnot_si256(secondHigh, _mm256_cmpeq_epi8(bytes, Bytes(char(0xE0)))),
                              _mm256_and_si256(secondHigh, _mm256_cmpeq_epi8(bytes, Bytes(char(0xED))))))
                          << shift;
        keepsAt |= bitsOf(classes.keeps) << shift;
        browAt |= bitsOf(classes.brow) << shift;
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

inline bool AsciiBlock(State& s, const unsigned char* in, char* out) noexcept {
    const __m256i low = Load(in + s.i);
    const __m256i high = Load(in + s.i + 32);
    if (Bits(low, high) != 0) return false;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + s.o), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + s.o + 32), high);
    s.o += kBlock;
    s.i += kBlock;
    s.canPair = false;
    s.lastDropped = false;
    return true;
}

}  // namespace

Utf8ScanResult ScanBJUtf8Avx2(std::string_view text, bool atEnd, char* out) noexcept {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    State s;
    // Two blocks ahead: every load and the output of a block stay inside the buffers.
    while (s.i + 2 * kBlock + 4 <= n) {
        if (AsciiBlock(s, in, out) || ReverseBlock(s, in, out)) continue;
        if (!Steps<false>(in, n, s.i + kBlock, out, s)) return Stop<false>(s, in, true);
    }
    return ScanFrom<false>(text, atEnd, out, s);
}

}  // namespace engine::detail
