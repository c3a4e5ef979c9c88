#pragma once

#include "filter.h"

#include <functional>

namespace cli {

// Reads up to `size` bytes of an input into `buffer`; 0 at its end. Throws files::Error
// for a failed read.
using ReadInput = std::function<qsizetype(char* buffer, qsizetype size)>;

// Translates UTF-8 that arrives as it is written (a pipe, a terminal) with `threads` - 1
// threads translating while this one reads ahead, up to `chunkSize` bytes at a time: each
// chunk is what one read gave and what the input held right after it. A chunk ends where
// the scan decides all before it (cut after its last ASCII byte and, of the rest, as far as
// the scan of the rest alone goes), so that the threads need nothing from one another, and
// the chunks are written in order: the output and the errors are the sequential scan's,
// and a line typed at a terminal comes back as soon as it is read. `start`: what was read
// already (after any mark), from `offset` in the input on; `fd` is polled so that a run
// that fails does not wait for input that may never come. Returns false, having done
// nothing, when no other thread can be had. Throws as TranslateStream does.
bool TranslateReadAhead(int fd, const ReadInput& read, const QString& name, bool reverse,
                        const engine::ScanKernel& kernel, QByteArrayView start, qint64 offset, qsizetype chunkSize,
                        int threads, Sink& sink, const ParallelSystem& system = {});

}  // namespace cli
