#pragma once

// The forward's table of the kana block for byte shuffles, shared by the AVX2 kernels
// (16 entries a shuffle, no wider lookup). Internal, and in an unnamed namespace for the
// same reason as utf8_scan_steps.h; included only by files built for a CPU with AVX2.

#include "kana_table.h"

#include <immintrin.h>

#include <array>

namespace engine::detail {

namespace {

// For the forward: each kana of the block by its code point less U+3040, modulo 0x60 (a
// katakana is its hiragana plus 0x60), in six rows of 16 for byte shuffles. An entry holds
// kTakes plus the insertion's last byte less that of ば (0 where there is none), and
// kSmall for small kana.
constexpr unsigned char kSmall = 0x40;
constexpr unsigned char kTakes = 1;

constexpr auto kForwardRows = [] {
    std::array<std::array<unsigned char, 16>, 6> t{};
    for (unsigned y = 0; y < 0x60; ++y) {
        const unsigned k = kana::Index(char16_t(kana::kBlockFirst + y));
        const char16_t brow = kana::kInsertion[k];
        t[y / 16][y % 16] =
            static_cast<unsigned char>((brow ? kTakes + (brow - u'ば') : 0) | (kana::kIsSmall[k] ? kSmall : 0));
    }
    return t;
}();

// The rows serve katakana only if every katakana behaves as its hiragana does.
static_assert([] {
    for (unsigned k = 0x60; k < kana::kBlockSize; ++k) {
        const char16_t brow = kana::kInsertion[k - 0x60];
        if (kana::kInsertion[k] != (brow ? char16_t(brow + kana::kKatakanaShift) : 0)) return false;
        if (kana::kIsSmall[k] != kana::kIsSmall[k - 0x60]) return false;
    }
    return true;
}());

// Row `row` of kForwardRows in both halves of a register, for a 32-byte shuffle.
inline __m256i KanaRow(unsigned row) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kForwardRows[row].data())));
}

// Each byte of `y` below 60 looked up in kForwardRows; any byte of 60 or more gives an
// entry of no use, to be masked off. Each row's shuffle takes the low nibble, and a tree of
// blends on the bits of the high nibble picks the row's entry.
inline __m256i KanaEntries(__m256i y) {
    __m256i rows[6];
    for (unsigned row = 0; row < 6; ++row) rows[row] = _mm256_shuffle_epi8(KanaRow(row), y);
    // The bits of the high nibble, each moved to its byte's top bit, which blendv reads.
    const __m256i bit4 = _mm256_slli_epi16(y, 3), bit5 = _mm256_slli_epi16(y, 2), bit6 = _mm256_slli_epi16(y, 1);
    const __m256i first = _mm256_blendv_epi8(_mm256_blendv_epi8(rows[0], rows[1], bit4),
                                             _mm256_blendv_epi8(rows[2], rows[3], bit4), bit5);
    return _mm256_blendv_epi8(first, _mm256_blendv_epi8(rows[4], rows[5], bit4), bit6);
}

}  // namespace

}  // namespace engine::detail
