#pragma once

// The steps of the UTF-8 scans, shared by the scalar scan and the vector kernels. Internal:
// everything is in an unnamed namespace on purpose, so that each kernel's file compiles its
// own copy for its own CPU target, and no copy built for a newer CPU can stand in for
// another at link time.

#include "combining_marks.h"
#include "kana_table.h"
#include "mark_scan.h"
#include "utf8_scan.h"

#include "utf/code_points.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

using kana::Index;

constexpr std::size_t kWindow = 16;

inline bool AllAscii(const unsigned char* p) noexcept {
#if defined(__SSE2__)
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0;
#else
    unsigned char any = 0;
    for (std::size_t k = 0; k < kWindow; ++k) any |= p[k];
    return any < 0x80;
#endif
}

inline std::uint32_t Load32(const unsigned char* p) noexcept {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

inline void Store32(char* p, std::uint32_t w) noexcept { std::memcpy(p, &w, 4); }

inline std::uint64_t Load64(const unsigned char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Whether the twelve bytes at `p` have the shape of four three-byte sequences.
inline bool FourThreeByteShapes(const unsigned char* p) noexcept {
    return (Load64(p) & 0xC0F0C0C0F0C0C0F0u) == 0x80E08080E08080E0u && (Load32(p + 8) & 0xC0C0F0C0u) == 0x8080E080u;
}

inline char32_t ThreeByteCodePoint(std::uint32_t w) noexcept {
    return ((w & 0x0Fu) << 12) | (((w >> 8) & 0x3Fu) << 6) | ((w >> 16) & 0x3Fu);
}

// 1 or 0, to be combined with & without a branch.
inline unsigned ValidThreeByte(char32_t cp) noexcept { return unsigned(cp >= 0x800) & unsigned(!utf::IsSurrogate(cp)); }

// The code point of a valid three-byte sequence in the low bytes of `w` (the whole kana
// block and most of Japanese text), or of a single ASCII byte; 0 for anything else.
// Branch-free: Japanese text alternates between the two all the time.
inline char32_t AsciiOrThreeByte(std::uint32_t w, int& length) noexcept {
    const char32_t cp3 = ThreeByteCodePoint(w);
    const bool three = ((w & 0xC0C0F0u) == 0x8080E0u) & ValidThreeByte(cp3);
    const bool ascii = (w & 0x80u) == 0;
    length = ascii ? 1 : 3;
    return ascii ? char32_t(w & 0x7Fu) | 0x80000000u : (three ? cp3 : 0);
}

// The scan's state, kept in locals and passed by value: the output is written through a
// char pointer, which may alias anything whose address has escaped, and would otherwise
// force the state out of registers after every store.
struct State {
    std::size_t i = 0;            // input position
    std::size_t o = 0;            // output position
    std::uint32_t pending = 0;    // forward: the b-row kana due after the last code point, as UTF-8
    bool canPair = false;         // reverse: a b-row kana here would be dropped
    bool lastDropped = false;     // reverse: the last code point was a dropped b-row kana
    bool pairedBefore = false;    // reverse: the code point before the last could pair
    bool marked = false;          // a mark may follow a kana: the scan that reads marks takes the text
};

// Takes one code point of `length` bytes whose first four bytes (or fewer, at the end) are
// `w`, with `k` its index in the kana table. Every unit is written at once and kept or
// taken back by how far the output moves, so that there are few branches to mispredict;
// the output needs room for 4 bytes past its end.
template <bool Forward>
inline State Take(State s, char* out, unsigned k, std::uint32_t w, int length, bool mayBeMark) noexcept {
    if constexpr (Forward) {
        s.marked |= (s.pending != 0) & mayBeMark;
        Store32(out + s.o, s.pending);
        s.o += 3 * ((s.pending != 0) & !kana::kIsSmall[k]);
        s.pending = kana::kInsertionUtf8[k];
        Store32(out + s.o, w);
        s.o += std::size_t(length);
    } else {
        s.marked |= (s.canPair | s.lastDropped) & mayBeMark;
        s.pairedBefore = s.canPair;
        s.lastDropped = s.canPair & kana::kIsBrow[k];
        s.canPair = kana::kKeepsBrow[k] & !s.lastDropped;
        Store32(out + s.o, w);
        // A mask, not a choice: the compiler turns the choice into a jump that Japanese
        // text mispredicts.
        s.o += std::size_t(length) & (std::size_t(s.lastDropped) - 1);
    }
    s.i += std::size_t(length);
    return s;
}

// Forward: writes the insertion due before the next character, unless that character is
// a small kana, which cancels it.
inline void FlushPending(State& s, char* out, bool nextIsSmall = false) noexcept {
    Store32(out + s.o, s.pending);
    s.o += 3 * ((s.pending != 0) & !nextIsSmall);
    s.pending = 0;
}

// Before ASCII, which is neither a small kana nor a b-row kana.
template <bool Forward>
inline void BeforeAscii(State& s, char* out) noexcept {
    if constexpr (Forward) FlushPending(s, out);
    s.canPair = false;
    s.lastDropped = false;
    s.pairedBefore = false;
}

template <bool Forward>
inline State TakeAsciiWindow(State s, const unsigned char* in, char* out) noexcept {
    BeforeAscii<Forward>(s, out);
    std::memcpy(out + s.o, in + s.i, kWindow);
    s.o += kWindow;
    s.i += kWindow;
    return s;
}

// The start of the code point that ends before `end`, found by stepping back over
// continuation bytes.
inline std::size_t StartBefore(const unsigned char* in, std::size_t end) noexcept {
    std::size_t start = end - 1;
    while (start > 0 && (in[start] & 0xC0) == 0x80 && end - start < 4) --start;
    return start;
}

// When the scan stops at the end of the bytes, the last code point is taken back if what
// follows it can still change its translation (it takes an insertion, or it would drop a
// b-row kana), so that the next scan starts afresh on it: however the input is cut, the
// same bytes come out. A b-row kana after a kana it may be dropped after (or a は that a
// voicing mark would make one) is taken back with that kana, since a mark after it would
// keep it. Before an invalid sequence nothing more can follow: the valid text ends there,
// as at the end of the input, so a pending insertion is written and nothing is taken back.
// When a mark may follow a kana, the scan that reads marks does the whole text again.
template <bool Forward>
inline Utf8ScanResult Stop(State s, const unsigned char* in, std::size_t n, bool atEnd, char* out,
                           bool invalid) noexcept {
    if (s.marked) {
        const MarkScanResult r = Forward ? MarkScanJB<Utf8Units>(reinterpret_cast<const char*>(in), n, atEnd, out)
                                         : MarkScanBJ<Utf8Units>(reinterpret_cast<const char*>(in), n, atEnd, out);
        return {r.consumed, r.written, r.invalid};
    }
    if (invalid) {
        if constexpr (Forward) FlushPending(s, out);
        return {s.i, s.o, true};
    }
    if (atEnd) {
        if constexpr (Forward) FlushPending(s, out);
        return {s.i, s.o, false};
    }
    if (s.i == 0) return {0, 0, false};
    const std::size_t start = StartBefore(in, s.i);
    if constexpr (Forward) {
        if (s.pending == 0) return {s.i, s.o, false};
        return {start, s.o - (s.i - start), false};
    } else {
        // A b-row kana, or a は that a voicing mark would make one, after a kana it can pair
        // with.
        char32_t last = 0;
        utf::DecodeUtf8(in + start, s.i - start, last);
        const unsigned k = KanaIndex(last);
        if (s.pairedBefore & kana::kIsBrow[kana::kWithVoiced[k]]) {
            // The kana before was kept; the last code point was written unless it was dropped.
            const std::size_t before = StartBefore(in, start);
            return {before, s.o - (start - before) - (s.lastDropped ? 0 : s.i - start), false};
        }
        if (!s.canPair) return {s.i, s.o, false};
        return {start, s.o - (s.i - start), false};
    }
}

// Whole characters from s.i on, while s.i is below `limit` and four bytes remain; false
// when the scan meets an invalid sequence (s.i is then at it).
template <bool Forward>
inline bool Steps(const unsigned char* in, std::size_t n, std::size_t limit, char* out, State& s) noexcept {
    while (s.i + 4 <= n && s.i < limit) {
        if (s.i + 16 <= n && FourThreeByteShapes(in + s.i)) {
            // Japanese prose: four characters at a fixed stride, so that where the next one
            // starts does not wait on decoding this one.
            const unsigned char* p = in + s.i;
            const std::uint32_t w0 = Load32(p), w1 = Load32(p + 3), w2 = Load32(p + 6), w3 = Load32(p + 9);
            const char32_t c0 = ThreeByteCodePoint(w0), c1 = ThreeByteCodePoint(w1), c2 = ThreeByteCodePoint(w2),
                           c3 = ThreeByteCodePoint(w3);
            if (ValidThreeByte(c0) & ValidThreeByte(c1) & ValidThreeByte(c2) & ValidThreeByte(c3)) {
                const unsigned k0 = Index(char16_t(c0)), k1 = Index(char16_t(c1)), k2 = Index(char16_t(c2)),
                               k3 = Index(char16_t(c3));
                s = Take<Forward>(s, out, k0, w0, 3, MayBeMark(char16_t(c0), k0));
                s = Take<Forward>(s, out, k1, w1, 3, MayBeMark(char16_t(c1), k1));
                s = Take<Forward>(s, out, k2, w2, 3, MayBeMark(char16_t(c2), k2));
                s = Take<Forward>(s, out, k3, w3, 3, MayBeMark(char16_t(c3), k3));
                continue;
            }
        }
        const std::uint32_t w = Load32(in + s.i);
        int length;
        const char32_t cp = AsciiOrThreeByte(w, length);
        if (cp != 0) {
            if (length == 1 && s.i + kWindow <= n && AllAscii(in + s.i)) {
                s = TakeAsciiWindow<Forward>(s, in, out);
                continue;
            }
            const unsigned k = length == 3 ? Index(char16_t(cp)) : kana::kBlockSize;
            s = Take<Forward>(s, out, k, w, length, length == 3 && MayBeMark(char16_t(cp), k));
            continue;
        }
        char32_t other;
        const int otherLength = utf::DecodeUtf8(in + s.i, n - s.i, other);
        if (otherLength < 0) return false;
        s = Take<Forward>(s, out, kana::kBlockSize, w, otherLength, marks::IsMark(other));
    }
    return true;
}

// The scalar scan from state `s` on; a vector kernel hands over what it does not take.
template <bool Forward>
Utf8ScanResult ScanFrom(std::string_view text, bool atEnd, char* out, State s) noexcept {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (!Steps<Forward>(in, n, n, out, s)) return Stop<Forward>(s, in, n, atEnd, out, true);
    while (s.i < n) {
        char32_t cp;
        const int length = utf::DecodeUtf8(in + s.i, n - s.i, cp);
        if (length <= 0) return Stop<Forward>(s, in, n, atEnd, out, length < 0 || atEnd);
        std::uint32_t w = 0;
        std::memcpy(&w, in + s.i, std::size_t(length));
        const unsigned k = KanaIndex(cp);
        s = Take<Forward>(s, out, k, w, length, cp < 0x10000 ? MayBeMark(char16_t(cp), k) : marks::IsMark(cp));
    }
    return Stop<Forward>(s, in, n, atEnd, out, false);
}

}  // namespace

}  // namespace engine::detail
