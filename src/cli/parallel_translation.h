#pragma once

#include "filter.h"

#include <optional>

namespace cli {

// Translates a regular UTF-8 file from `offset` to its end on two threads: the file is cut
// after ASCII bytes, where nothing carries over from one piece to the next (no insertion
// is pending, no b-row kana can be dropped, no character is split), each piece is read
// with pread and translated as a whole, and the pieces are written in order. The output,
// errors included, is what the sequential scan gives. Memory stays at a few pieces.
//
// Returns nothing when done, or the offset from which the caller must go on sequentially
// (a piece with no ASCII byte to cut after). Throws as TranslateStream does.
std::optional<qint64> TranslateInParallel(int fd, qint64 offset, const QString& name, bool reverse,
                                          const engine::detail::ScanKernel& kernel, qsizetype pieceSize, Sink& sink);

}  // namespace cli
