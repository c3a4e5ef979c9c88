// Built with AVX-512 BW, VBMI and VBMI2, and called only where the CPU has them
// (scan_kernels.cpp).
#include "utf8_scan_avx512.h"

#include "utf8_scan_driver.h"

#include <array>

namespace engine::detail {

namespace {

// Tables over the characters E3 xx yy of the kana block (xx = 81, 82, 83), entry
// (xx - 81) * 64 + (yy & 3F), looked up at each character's lead.
using Table = std::array<unsigned char, 192>;

// The forward's entry is the insertion's last byte (0 where there is none), which says the
// rest: its first byte is always E3 and its second 81 (ば..ぼ, third byte with bit 20) or
// 83 (バ..ボ, without). Bit 40, free in every insertion's last byte, marks small kana.
constexpr unsigned char kTakes = 0x80;
constexpr unsigned char kSmallFlag = 0x40;
// The reverse's classes.
constexpr unsigned char kKeepsNotBrow = 1;  // a b-row kana after it is dropped
constexpr unsigned char kBrow = 2;

struct KanaTables {
    Table insertion{};
    Table reverse{};
};

constexpr KanaTables kTables = [] {
    KanaTables t{};
    for (unsigned e = 0; e < 192; ++e) {
        const unsigned k = kana::Index(char16_t(kana::kBlockFirst + e));
        t.insertion[e] = static_cast<unsigned char>(((kana::kInsertionUtf8[k] >> 16) & 0xFF) |
                                                    (kana::kIsSmall[k] ? kSmallFlag : 0));
        t.reverse[e] = static_cast<unsigned char>((kana::kKeepsBrow[k] && !kana::kIsBrow[k] ? kKeepsNotBrow : 0) |
                                                  (kana::kIsBrow[k] ? kBrow : 0));
    }
    return t;
}();

// Every insertion is what the forward's entry makes of it.
static_assert([] {
    for (unsigned k = 0; k < kana::kBlockSize; ++k) {
        const std::uint32_t insertion = kana::kInsertionUtf8[k];
        if (insertion == 0) continue;
        const unsigned third = (insertion >> 16) & 0xFF;
        if ((insertion & 0xFF) != 0xE3 || (third & kTakes) == 0 || (third & kSmallFlag) != 0 ||
            ((insertion >> 8) & 0xFF) != ((third & 0x20) ? 0x81u : 0x83u))
            return false;
    }
    return true;
}());

inline __m512i Load(const void* p) { return _mm512_loadu_si512(p); }
// 64 bytes C. Opaque to the compiler, which would otherwise broadcast each constant again
// in every block, on the ports the permutes and compresses need; so it keeps them in
// registers.
template <char C>
inline __m512i Bytes() {
    __m512i v = _mm512_set1_epi8(C);
    asm("" : "+v"(v));
    return v;
}

// The table's entry for each character at its lead, from its third byte (`third`) and the
// rows its second byte chooses: two lookups, over 128 and 64 entries. A third byte's bit
// 40 is clear, so that adding 40 picks vpermi2b's second source.
inline __m512i Lookup(const Table& table, __m512i third, std::uint64_t row82, std::uint64_t row83) {
    const __m512i index = _mm512_mask_add_epi8(third, row82, third, Bytes<0x40>());
    const __m512i v = _mm512_permutex2var_epi8(Load(table.data()), index, Load(table.data() + 64));
    return _mm512_mask_permutexvar_epi8(v, row83, third, Load(table.data() + 128));
}

// A block of 64 input bytes made of ASCII and valid three-byte characters, the last of
// which may run past the block.
struct Block {
    __m512i bytes;
    std::uint64_t starts;  // where the characters wholly inside the block start
    std::uint64_t kana;    // where characters of the kana block start
    unsigned end;          // bytes of those characters: 62, 63 or 64
    __m512i third;         // each byte two further
    std::uint64_t second82, second83;  // where the byte after is 82, 83
};

// Where a character that may be a combining mark starts, among the three-byte ones: a
// superset, like MayBeMarks in utf8_scan_avx2.cpp, by three 64-entry lookups on the lead, second
// and third bytes (their low six bits), whose bits must meet. Bit 80: U+0800..1FFF; 01: E2
// before 83, B1, B3, B5, B7; 02: EA before 99..AF; 04: EF before AC, B8; 10: E3 80 AA..AD;
// 20: E3 82 99..9A.
struct MarkTables {
    std::array<unsigned char, 64> lead{}, second{}, third{};
};

constexpr MarkTables kMarkTables = [] {
    MarkTables t{};
    t.lead[0x20] = t.lead[0x21] = 0x80;
    t.lead[0x22] = 0x01;
    t.lead[0x23] = 0x30;
    t.lead[0x2A] = 0x02;
    t.lead[0x2F] = 0x04;
    for (unsigned k = 0; k < 64; ++k) {
        t.second[k] = 0x80;
        t.third[k] = 0x87;
    }
    for (unsigned b : {0x83u, 0xB1u, 0xB3u, 0xB5u, 0xB7u}) t.second[b & 0x3F] |= 0x01;
    for (unsigned b = 0x99; b <= 0xAF; ++b) t.second[b & 0x3F] |= 0x02;
    for (unsigned b : {0xACu, 0xB8u}) t.second[b & 0x3F] |= 0x04;
    t.second[0x00] |= 0x10;
    t.second[0x02] |= 0x20;
    for (unsigned b = 0xAA; b <= 0xAD; ++b) t.third[b & 0x3F] |= 0x10;
    t.third[0x19] |= 0x20;
    t.third[0x1A] |= 0x20;
    return t;
}();

// `leads`: where three-byte characters start.
inline std::uint64_t MayBeMarks(__m512i lead, __m512i second, __m512i third, std::uint64_t leads) {
    // The masked form: GCC warns that the plain one reads an uninitialised register.
    const auto look = [](__m512i bytes, const std::array<unsigned char, 64>& table) {
        return _mm512_maskz_permutexvar_epi8(~std::uint64_t(0), bytes, Load(table.data()));
    };
    const __m512i bits = _mm512_ternarylogic_epi32(look(lead, kMarkTables.lead), look(second, kMarkTables.second),
                                                   look(third, kMarkTables.third), 0x80);
    return _mm512_test_epi8_mask(bits, bits) & leads;
}

// False when the block holds anything but ASCII and three-byte characters, or what may be a
// combining mark.
inline bool Classify(const unsigned char* p, __m512i bytes, Block& b) noexcept {
    const __m512i second = Load(p + 1);
    const __m512i third = Load(p + 2);
    // No overlong forms (E0 needs A0..BF next) and no surrogates (ED needs 80..9F next).
    const std::uint64_t secondHigh = _mm512_cmpge_epu8_mask(second, Bytes<char(0xA0)>());
    const std::uint64_t leads =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, Bytes<char(0xF0)>()), Bytes<char(0xE0)>());
    const BlockBits bits{
        _mm512_movepi8_mask(bytes),
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, Bytes<char(0xC0)>()), Bytes<char(0x80)>()),
        leads,
        (_mm512_cmpeq_epi8_mask(bytes, Bytes<char(0xE0)>()) & ~secondHigh) |
            (_mm512_cmpeq_epi8_mask(bytes, Bytes<char(0xED)>()) & secondHigh),
        MayBeMarks(bytes, second, third, leads),
    };
    b.end = WholeCharacters(bits);
    if (b.end == 0) return false;
    const std::uint64_t whole = Below(b.end);
    b.bytes = bytes;
    b.third = third;
    b.starts = ~bits.continuation & whole;
    b.second82 = _mm512_cmpeq_epi8_mask(second, Bytes<char(0x82)>());
    b.second83 = _mm512_cmpeq_epi8_mask(second, Bytes<char(0x83)>());
    b.kana = bits.leads & whole & _mm512_cmpeq_epi8_mask(bytes, Bytes<char(0xE3)>()) &
             (_mm512_cmpeq_epi8_mask(second, Bytes<char(0x81)>()) | b.second82 | b.second83);
    return true;
}

// Indexes that spread 16 input bytes of group g over 64 slots, four a byte: the byte itself,
// then the insertion due after it, when it is the last byte of a kana: E3, the kana's own
// lead two bytes back in the block (first source), then the insertion's second and third
// bytes, laid over the kana's second byte and lead (second source).
constexpr auto kSpread = [] {
    std::array<std::array<unsigned char, 64>, 4> t{};
    for (unsigned g = 0; g < 4; ++g) {
        for (unsigned q = 0; q < 16; ++q) {
            const unsigned at = 16 * g + q;
            t[g][4 * q] = static_cast<unsigned char>(at);
            t[g][4 * q + 1] = static_cast<unsigned char>((at - 2) & 63);
            t[g][4 * q + 2] = static_cast<unsigned char>(64 + ((at - 1) & 63));
            t[g][4 * q + 3] = static_cast<unsigned char>(64 + ((at - 2) & 63));
        }
    }
    return t;
}();

// Each byte from the one before.
constexpr auto kFromPrevious = [] {
    std::array<unsigned char, 64> t{};
    for (unsigned k = 0; k < 64; ++k) t[k] = static_cast<unsigned char>((k - 1) & 63);
    return t;
}();

// One block at s.i whose characters Classify accepted (see PlanForward).
inline void ForwardBlock(State& s, const unsigned char* p, const Block& b, char* out) noexcept {
    const __m512i entry = Lookup(kTables.insertion, b.third, b.second82, b.second83);
    const std::uint64_t takes = b.kana & _mm512_test_epi8_mask(entry, Bytes<char(kTakes)>());
    const std::uint64_t small = b.kana & _mm512_test_epi8_mask(entry, Bytes<char(kSmallFlag)>());
    const ForwardPlan plan = PlanForward(p, takes, small, b.starts);
    const std::uint64_t inside = Below(b.end);
    FlushPending(s, out, small & 1);
    std::size_t o = s.o;

    // The insertions' last two bytes: the third without the flag at the kana's lead, the
    // second, 81 | (bit 20 of the third clear ? 2 : 0), after it.
    const __m512i third = _mm512_and_si512(entry, Bytes<char(~kSmallFlag)>());
    const __m512i second =
        _mm512_ternarylogic_epi32(_mm512_srli_epi16(entry, 4), Bytes<2>(), Bytes<char(0x81)>(), 0xAE);
    const __m512i insertion = _mm512_mask_permutexvar_epi8(third, b.kana << 1, Load(kFromPrevious.data()), second);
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
    s.pending = plan.pending;
    s.i += b.end;
}

// One block at s.i whose characters Classify accepted.
inline void ReverseBlock(State& s, const Block& b, char* out) noexcept {
    const __m512i classes = Lookup(kTables.reverse, b.third, b.second82, b.second83);
    const std::uint64_t keep = ReverseKeep(b.kana & _mm512_test_epi8_mask(classes, Bytes<kKeepsNotBrow>()),
                                           b.kana & _mm512_test_epi8_mask(classes, Bytes<kBrow>()), b.starts, b.end, s);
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

// The block step of the shared scan (utf8_scan_driver.h).
struct Avx512Blocks {
    template <bool Forward>
    [[gnu::always_inline]] static bool TakeBlock(State& s, const unsigned char* in, char* out) noexcept {
        const __m512i bytes = Load(in + s.i);
        if (_mm512_movepi8_mask(bytes) == 0) {
            AsciiBlock<Forward>(s, bytes, out);
            return true;
        }
        Block b;
        if (!Classify(in + s.i, bytes, b)) return false;
        if constexpr (Forward)
            ForwardBlock(s, in + s.i, b, out);
        else
            ReverseBlock(s, b, out);
        return true;
    }
};

}  // namespace

Utf8ScanResult ScanJBUtf8Avx512(std::string_view text, bool atEnd, char* out, BlockTrace* trace) noexcept {
    return ScanWithKernel<Avx512Blocks, true>(text, atEnd, out, trace);
}

Utf8ScanResult ScanBJUtf8Avx512(std::string_view text, bool atEnd, char* out, BlockTrace* trace) noexcept {
    return ScanWithKernel<Avx512Blocks, false>(text, atEnd, out, trace);
}

}  // namespace engine::detail
