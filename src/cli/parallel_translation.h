#pragma once

#include "filter.h"

namespace cli {

struct ParallelProgress {
    qint64 origin = 0;      // file offset of the input's first byte: error offsets count from it
    qint64 reached = 0;     // file offset up to which the text is translated and written
    bool finished = false;  // the end of the file was reached
};

// Translates a regular UTF-8 file from `progress.reached` to its end on up to `threads`
// threads: the file is seen as windows of `pieceSize` bytes and cut after ASCII bytes,
// where nothing carries over from one piece to the next (no insertion is pending, no b-row
// kana can be dropped, no character is split); each thread reads every `threads`-th piece
// with pread and translates it, and the pieces are written in order, each by the thread
// that translated it. The output, errors included, is what the sequential scan gives.
// Memory stays at a few pieces a thread.
//
// Stops early, not finished, at a piece with no ASCII byte to cut after, and at once when
// no second thread can be had (a process limit is not the user's fault): the caller goes
// on sequentially from `progress.reached`. A file rewritten meanwhile (the threads disagree
// on where a piece starts, or it changed without growing) fails with Cause::Changed before
// the first piece they do not agree on. Throws as TranslateStream does; `progress` then
// still says how far the output went.
void TranslateInParallel(int fd, const QString& name, bool reverse, const engine::ScanKernel& kernel,
                         qsizetype pieceSize, int threads, Sink& sink, ParallelProgress& progress,
                         const ParallelSystem& system = {});

}  // namespace cli
