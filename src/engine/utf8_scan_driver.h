#pragma once

// The vector kernels' UTF-8 scan, written once: a block at a time while two blocks remain,
// each taken by the kernel when it can, else by the scalar steps; the tail by the scalar
// scan; and the whole text by the scan that reads marks once a mark may follow a kana.
// A kernel gives only its block step, as a type with
//     template <bool Forward> [[gnu::always_inline]] static bool TakeBlock(State& s, const unsigned char* in, char* out) noexcept;
// which translates the block at s.i and moves s past it, or returns false and leaves s as
// it was. Always inlined: called, it would take the state out of registers at every block,
// and GCC declines to inline a step that large into the loop. Internal, and in an unnamed
// namespace for the same reason as utf8_scan_steps.h; included only by files built for a
// CPU with AVX2 and BMI2.

#include "block_trace.h"
#include "utf8_block_masks.h"

#include <immintrin.h>

namespace engine::detail {

namespace {

// `trace`, for tests: where the loop stopped and what it left to the scalar steps; only
// the blocks' slow ways look at it.
template <class Kernel, bool Forward>
Utf8ScanResult ScanBlocks(std::string_view text, bool atEnd, char* out, BlockTrace* trace) noexcept {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    State s;
    // Two blocks ahead: every load and the output of a block stay inside the buffers.
    while (s.i + 2 * kBlock + 4 <= n) {
        if (Kernel::template TakeBlock<Forward>(s, in, out)) continue;
        if (trace) ++trace->scalarBlocks;
        const std::size_t at = s.i;
        if (!Steps<Forward>(in, n, s.i + kBlock, out, s)) return Stop<Forward>(s, in, n, atEnd, out, true);
        if (s.marked) {
            if (trace) *trace = {at, trace->scalarBlocks, true};
            return Stop<Forward>(s, in, n, atEnd, out, false);
        }
    }
    if (trace) trace->loopEnd = s.i;
    return ScanFrom<Forward>(text, atEnd, out, s);
}

// Leaves the registers' upper halves clean: GCC emits no vzeroupper for these kernels, and
// after them every legacy SSE instruction (the system's hash, Qt's string code) ran up to
// four times slower.
template <class Kernel, bool Forward>
Utf8ScanResult ScanWithKernel(std::string_view text, bool atEnd, char* out, BlockTrace* trace) noexcept {
    const Utf8ScanResult r = ScanBlocks<Kernel, Forward>(text, atEnd, out, trace);
    _mm256_zeroupper();
    return r;
}

}  // namespace

}  // namespace engine::detail
