#pragma once

#include "filter.h"
#include "read_ahead.h"

#include "charset/stream_decoder.h"

namespace cli {

// The forward translation with the kanji read as kana, the readings made on `threads`
// threads at once while this one reads the input, `readSize` bytes at a time, and
// decodes it: each thread reads whole lines with a reader of its own on `kana`'s
// dictionary (the head of a line too long to wait for its end is read here, as the
// sequential reading cuts it), and the readings are translated and written in order. The
// output and the errors are those of one thread. `start`: the first bytes, read already
// (after any mark); `fd` is polled so that a run that fails does not wait for input that
// may never come. Returns false, having done nothing (`decoder` untouched), when no other
// thread, or no other reader of the dictionary, can be had. Throws as TranslateStream does.
bool TranslateReadingsInParallel(int fd, const ReadInput& read, qsizetype readSize, charset::StreamDecoder& decoder,
                                 QByteArrayView start, reading::KanjiReader& kana, const engine::ScanKernel& kernel,
                                 Output& output, const QString& name, int threads, const ParallelSystem& system = {});

}  // namespace cli
