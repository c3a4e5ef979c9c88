#pragma once

// The steps of the UTF-16 scans, shared by the scalar scans and the vector kernels.
// Internal, and in an unnamed namespace for the same reason as utf8_scan_steps.h.

#include "kana_table.h"
#include "mark_scan.h"
#include "utf16_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

using kana::Index;

constexpr std::size_t kWindow = 8;

// True when none of the eight units at `in` is in the kana block: such a window takes no
// part in any rule and is copied as it is. Most text outside Japanese prose (markup, ASCII,
// line breaks, runs of kanji) goes this way.
inline bool CopyWindowIfOutsideBlock(const char16_t* in, char16_t* out) noexcept {
#if defined(__SSE2__)
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // Unsigned (unit - first) < size, written with the signed compare SSE2 has.
    const __m128i offset = _mm_xor_si128(_mm_sub_epi16(units, _mm_set1_epi16(short(kana::kBlockFirst))),
                                         _mm_set1_epi16(short(0x8000)));
    const __m128i inBlock = _mm_cmplt_epi16(offset, _mm_set1_epi16(short(kana::kBlockSize ^ 0x8000)));
    if (_mm_movemask_epi8(inBlock) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
    return true;
#else
    for (std::size_t k = 0; k < kWindow; ++k)
        if (Index(in[k]) != kana::kBlockSize) return false;
    for (std::size_t k = 0; k < kWindow; ++k) out[k] = in[k];
    return true;
#endif
}

// One unit of the forward scan. `pending`: the b-row kana due after the unit before, which
// this unit confirms unless it is a small kana. Deciding from what came before, not from a
// look ahead, keeps the scan free of branches and of repeated loads. `marked`: set when a
// mark may follow a kana, which the scan that reads marks takes instead.
inline void StepJB(const char16_t* in, std::size_t& i, char16_t* out, std::size_t& o, char16_t& pending,
                   bool& marked) noexcept {
    const unsigned k = Index(in[i]);
    marked |= (pending != 0) & MayBeMark(in[i], k);
    out[o] = pending;
    o += (pending != 0) & !kana::kIsSmall[k];
    out[o++] = in[i];
    pending = kana::kInsertion[k];
    ++i;
}

// One unit of the reverse scan. `canPair`: the unit before is a kana that was kept, so a
// b-row kana here is dropped. Deciding from what came before, not from a look ahead, keeps
// the position out of the chain of dependent loads. `dropped`: the unit before was dropped;
// `marked` as in StepJB.
inline void StepBJ(const char16_t* in, std::size_t& i, char16_t* out, std::size_t& o, bool& canPair, bool& dropped,
                   bool& marked) noexcept {
    const unsigned k = Index(in[i]);
    marked |= (canPair | dropped) & MayBeMark(in[i], k);
    dropped = kana::kIsBrow[k] & canPair;
    out[o] = in[i];
    o += !dropped;
    canPair = kana::kKeepsBrow[k] & !dropped;
    ++i;
}

// The forward scan from unit i on (output at o), with `pending` due before unit i; a vector
// kernel hands over what it does not take.
inline ScanResult ScanJBFrom(std::u16string_view text, bool atEnd, char16_t* out, std::size_t i, std::size_t o,
                             char16_t pending) noexcept {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    if (n == 0) return {0, 0};
    const std::size_t last = n - 1;
    bool marked = false;
    while (i + kWindow <= last) {
        // Nothing in a window outside the block is a small kana, so the insertion due before
        // it stands; it is written first and overwritten when there is none.
        out[o] = pending;
        if (CopyWindowIfOutsideBlock(in + i, out + o + (pending != 0))) {
            marked |= (pending != 0) & MayBeMark(in[i], kana::kBlockSize);
            o += (pending != 0) + kWindow;
            i += kWindow;
            pending = 0;
            continue;
        }
        for (std::size_t k = 0; k < kWindow; ++k) StepJB(in, i, out, o, pending, marked);
    }
    while (i < last) StepJB(in, i, out, o, pending, marked);
    const unsigned k = Index(in[last]);
    marked |= (pending != 0) & MayBeMark(in[last], k);
    if (marked) {
        const MarkScanResult r = MarkScanJB<Utf16Units>(in, n, atEnd, out);
        return {r.consumed, r.written};
    }
    out[o] = pending;
    o += (pending != 0) & !kana::kIsSmall[k];
    const char16_t brow = kana::kInsertion[k];
    // Only a unit that would take an insertion waits: a small kana or a mark after it
    // changes that.
    if (!atEnd && brow != 0) return {last, o};
    out[o++] = in[last];
    if (brow != 0) out[o++] = brow;
    return {n, o};
}

// The reverse scan from unit i on (output at o), `canPair` saying whether the unit before
// is a kept kana, `dropped` whether it was dropped.
inline ScanResult ScanBJFrom(std::u16string_view text, bool atEnd, char16_t* out, std::size_t i, std::size_t o,
                             bool canPair, bool dropped) noexcept {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    if (n == 0) return {0, 0};
    const std::size_t stop = atEnd ? n : n - 1;
    bool marked = false;
    while (i + kWindow <= stop) {
        if (CopyWindowIfOutsideBlock(in + i, out + o)) {
            marked |= (canPair | dropped) & MayBeMark(in[i], kana::kBlockSize);
            i += kWindow;
            o += kWindow;
            canPair = false;
            dropped = false;
            continue;
        }
        for (std::size_t k = 0; k < kWindow; ++k) StepBJ(in, i, out, o, canPair, dropped, marked);
    }
    while (i < stop) StepBJ(in, i, out, o, canPair, dropped, marked);
    const unsigned k = atEnd ? kana::kBlockSize : Index(in[i]);
    if (!atEnd) marked |= (canPair | dropped) & MayBeMark(in[i], k);
    if (marked) {
        const MarkScanResult r = MarkScanBJ<Utf16Units>(in, n, atEnd, out);
        return {r.consumed, r.written};
    }
    if (atEnd) return {i, o};
    // The last unit waits when what follows can still change it: a b-row kana (or a は that
    // a voicing mark would make one) waits with the kana before it, which it may be dropped
    // after, unless a mark follows; a kana that a b-row kana after it would be dropped after
    // waits alone.
    if (canPair & kana::kIsBrow[kana::kWithVoiced[k]]) return {i - 1, o - 1};
    if (kana::kKeepsBrow[k]) return {i, o};
    out[o++] = in[i];
    return {n, o};
}

}  // namespace

}  // namespace engine::detail
