// Built with AVX-512 BW, VBMI and VBMI2, and called only where the CPU has them
// (scan_kernels.cpp).
#include "utf8_scan_avx512.h"

#include "utf8_block_masks.h"

#include <array>

namespace engine::detail {

namespace {

using Table = std::array<std::array<unsigned char, 64>, 3>;

// Tables over the characters E3 xx yy of the kana block (xx = 81, 82, 83), indexed by
// yy & 3F. The insertion's last two bytes (0 where there is none, its first is always
// E3), with kSmallFlag on small kana; and the reverse's classes.
constexpr unsigned char kSmallFlag = 0x10;
constexpr unsigned char kKeepsNotBrow = 1;  // a b-row kana after it is dropped
constexpr unsigned char kBrow = 2;

struct KanaTables {
    Table insertionSecond{};
    Table insertionThird{};
    Table reverse{};
};

constexpr KanaTables kTables = [] {
    KanaTables t{};
    for (unsigned second = 0; second < 3; ++second) {
        for (unsigned low = 0; low < 64; ++low) {
            const unsigned k = kana::Index(char16_t(0x3000 | ((second + 1) << 6) | low));
            const std::uint32_t insertion = kana::kInsertionUtf8[k];
            t.insertionSecond[second][low] =
                static_cast<unsigned char>(((insertion >> 8) & 0xFF) | (kana::kIsSmall[k] ? kSmallFlag : 0));
            t.insertionThird[second][low] = static_cast<unsigned char>((insertion >> 16) & 0xFF);
            t.reverse[second][low] = static_cast<unsigned char>(
                (kana::kKeepsBrow[k] && !kana::kIsBrow[k] ? kKeepsNotBrow : 0) | (kana::kIsBrow[k] ? kBrow : 0));
        }
    }
    return t;
}();

inline __m512i Load(const void* p) { return _mm512_loadu_si512(p); }
// Zero-masked with every lane kept: GCC 12's unmasked form warns of its undefined source.
inline __m512i Permute(__m512i index, __m512i table) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64(0), index, table);
}
inline __m512i Bytes(char c) { return _mm512_set1_epi8(c); }

// The table's entry for each position's kana (second byte at +1, third at +2).
inline __m512i Lookup(const Table& table, __m512i index, std::uint64_t second82, std::uint64_t second83) {
    __m512i v = Permute(index, Load(table[0].data()));
    v = _mm512_mask_permutexvar_epi8(v, second82, index, Load(table[1].data()));
    return _mm512_mask_permutexvar_epi8(v, second83, index, Load(table[2].data()));
}

// A block of 64 input bytes made of ASCII and valid three-byte characters, the last of
// which may run past the block.
struct Block {
    __m512i bytes;
    std::uint64_t starts;  // where the characters wholly inside the block start
    std::uint64_t kana;    // where characters of the kana block start
    unsigned end;          // bytes of those characters: 62, 63 or 64
    __m512i index;         // third byte & 3F at each start, for the tables
    std::uint64_t second82, second83;
};

// False when the block holds anything but ASCII and three-byte characters.
inline bool Classify(const unsigned char* p, __m512i bytes, Block& b) noexcept {
    const __m512i second = Load(p + 1);
    const __m512i third = Load(p + 2);
    // No overlong forms (E0 needs A0..BF next) and no surrogates (ED needs 80..9F next).
    const std::uint64_t secondHigh = _mm512_cmpge_epu8_mask(second, Bytes(char(0xA0)));
    const BlockBits bits{
        _mm512_movepi8_mask(bytes),
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, Bytes(char(0xC0))), Bytes(char(0x80))),
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, Bytes(char(0xF0))), Bytes(char(0xE0))),
        (_mm512_cmpeq_epi8_mask(bytes, Bytes(char(0xE0))) & ~secondHigh) |
            (_mm512_cmpeq_epi8_mask(bytes, Bytes(char(0xED))) & secondHigh),
    };
    b.end = WholeCharacters(bits);
    if (b.end == 0) return false;
    const std::uint64_t whole = Below(b.end);
    b.bytes = bytes;
    b.starts = ~bits.continuation & whole;
    b.second82 = _mm512_cmpeq_epi8_mask(second, Bytes(char(0x82)));
    b.second83 = _mm512_cmpeq_epi8_mask(second, Bytes(char(0x83)));
    b.kana = bits.leads & whole & _mm512_cmpeq_epi8_mask(bytes, Bytes(char(0xE3))) &
             (_mm512_cmpeq_epi8_mask(second, Bytes(char(0x81))) | b.second82 | b.second83);
    b.index = _mm512_and_si512(third, Bytes(0x3F));
    return true;
}

// Indexes that spread 16 input bytes of group g over 64 slots, four a byte: the byte itself,
// then the insertion due after it, when it is the last byte of a kana, taken from the
// insertion vector (second source) at the kana's own three positions.
constexpr auto kSpread = [] {
    std::array<std::array<unsigned char, 64>, 4> t{};
    for (unsigned g = 0; g < 4; ++g) {
        for (unsigned q = 0; q < 16; ++q) {
            const unsigned at = 16 * g + q;
            t[g][4 * q] = static_cast<unsigned char>(at);
            for (unsigned k = 1; k < 4; ++k)
                t[g][4 * q + k] = static_cast<unsigned char>(64 + ((at + k - 3) & 63));
        }
    }
    return t;
}();

constexpr auto kShift = [] {
    std::array<std::array<unsigned char, 64>, 2> t{};
    for (unsigned k = 0; k < 64; ++k) {
        t[0][k] = static_cast<unsigned char>((k - 1) & 63);
        t[1][k] = static_cast<unsigned char>((k - 2) & 63);
    }
    return t;
}();

// One block at s.i whose characters Classify accepted (see PlanForward).
inline void ForwardBlock(State& s, const Block& b, char* out) noexcept {
    const __m512i second = Lookup(kTables.insertionSecond, b.index, b.second82, b.second83);
    const __m512i third = Lookup(kTables.insertionThird, b.index, b.second82, b.second83);
    const std::uint64_t takes = b.kana & _mm512_test_epi8_mask(third, third);
    const std::uint64_t small = b.kana & _mm512_test_epi8_mask(second, Bytes(char(kSmallFlag)));
    const ForwardPlan plan = PlanForward(takes, small, b.starts, b.end);
    const std::uint64_t inside = Below(plan.length);
    FlushPending(s, out, small & 1);
    std::size_t o = s.o;

    // The insertions laid over the kana's own positions: E3, then the second and third bytes.
    __m512i insertion = Bytes(char(0xE3));
    insertion = _mm512_mask_permutexvar_epi8(insertion, b.kana << 1, Load(kShift[0].data()),
                                             _mm512_and_si512(second, Bytes(char(~kSmallFlag))));
    insertion = _mm512_mask_permutexvar_epi8(insertion, b.kana << 2, Load(kShift[1].data()), third);
    const std::uint64_t ends = plan.inserts << 2;
    constexpr std::uint64_t kEveryFourth = 0x1111111111111111u;
    for (unsigned g = 0; g < 4; ++g) {
        const std::uint64_t keep = _pdep_u64((inside >> (16 * g)) & 0xFFFF, kEveryFourth) |
                                   _pdep_u64((ends >> (16 * g)) & 0xFFFF, kEveryFourth) * 0xE;
        const __m512i spread = _mm512_permutex2var_epi8(b.bytes, Load(kSpread[g].data()), insertion);
        _mm512_storeu_si512(out + o, _mm512_maskz_compress_epi8(keep, spread));
        o += unsigned(__builtin_popcountll(keep));
    }
    s.o = o;
    s.i += plan.length;
}

// One block at s.i whose characters Classify accepted.
inline void ReverseBlock(State& s, const Block& b, char* out) noexcept {
    const __m512i classes = Lookup(kTables.reverse, b.index, b.second82, b.second83);
    const std::uint64_t keep = ReverseKeep(b.kana & _mm512_test_epi8_mask(classes, Bytes(kKeepsNotBrow)),
                                           b.kana & _mm512_test_epi8_mask(classes, Bytes(kBrow)), b.starts, b.end, s);
    _mm512_storeu_si512(out + s.o, _mm512_maskz_compress_epi8(keep, b.bytes));
    s.o += unsigned(__builtin_popcountll(keep));
    s.i += b.end;
}

template <bool Forward>
inline void AsciiBlock(State& s, __m512i bytes, char* out) noexcept {
    BeforeAscii<Forward>(s, out);
    _mm512_storeu_si512(out + s.o, bytes);
    s.o += kBlock;
    s.i += kBlock;
}

template <bool Forward>
Utf8ScanResult Scan(std::string_view text, bool atEnd, char* out) noexcept {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    State s;
    // Two blocks ahead: every load and the output of a block stay inside the buffers.
    while (s.i + 2 * kBlock + 4 <= n) {
        const __m512i bytes = Load(in + s.i);
        if (_mm512_movepi8_mask(bytes) == 0) {
            AsciiBlock<Forward>(s, bytes, out);
            continue;
        }
        Block b;
        if (Classify(in + s.i, bytes, b)) {
            if constexpr (Forward)
                ForwardBlock(s, b, out);
            else
                ReverseBlock(s, b, out);
            continue;
        }
        if (!Steps<Forward>(in, n, s.i + kBlock, out, s)) return Stop<Forward>(s, in, out, true);
    }
    return ScanFrom<Forward>(text, atEnd, out, s);
}

// Leaves the registers' upper halves clean: GCC emits no vzeroupper for these kernels, and
// after them every legacy SSE instruction (the system's hash, Qt's string code) ran up to
// four times slower.
template <bool Forward>
Utf8ScanResult ScanAndClean(std::string_view text, bool atEnd, char* out) noexcept {
    const Utf8ScanResult r = Scan<Forward>(text, atEnd, out);
    _mm256_zeroupper();
    return r;
}

}  // namespace

Utf8ScanResult ScanJBUtf8Avx512(std::string_view text, bool atEnd, char* out) noexcept {
    return ScanAndClean<true>(text, atEnd, out);
}

Utf8ScanResult ScanBJUtf8Avx512(std::string_view text, bool atEnd, char* out) noexcept {
    return ScanAndClean<false>(text, atEnd, out);
}

}  // namespace engine::detail
