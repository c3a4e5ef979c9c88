#include "read_ahead.h"

#include "byte_buffer.h"
#include "lanes.h"

#include "engine/scan_kernels.h"
#include "files/error.h"
#include "files/posix_io.h"
#include "utf/code_points.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace cli {

namespace {

using Scan = engine::Utf8ScanResult (*)(std::string_view, bool, char*) noexcept;

std::string_view View(const ByteBuffer& bytes, qsizetype from = 0) {
    return {bytes.data() + from, std::size_t(bytes.size() - from)};
}

// A chunk belongs to the reading thread until it is handed on, then to its lane until that
// has translated it.
struct Chunk {
    ByteBuffer bytes{0};
    qint64 offset = 0;  // of its first byte in the input
    bool atEnd = false;
    std::exception_ptr readFailure;  // after these bytes; reported in the chunk's turn
};

struct Run {
    // For up to `lanes` lanes.
    Run(bool reverse, const engine::ScanKernel& kernel, const QString& name_, Sink& sink_, int lanes)
        : scan(reverse ? kernel.reverse : kernel.forward), name(name_), sink(sink_), relay(lanes) {}

    const Scan scan;
    const QString& name;
    Sink& sink;
    Relay<Chunk> relay;
};

// How much of `bytes` (the input goes on after them) the sequential scan would translate
// now: all up to the last ASCII byte, after which nothing carries over, and of the rest as
// much as the scan of the rest alone consumes. Nothing past a sequence that is not valid.
qsizetype Decided(const ByteBuffer& bytes, Scan scan, ByteBuffer& scratch, bool& invalid) {
    qsizetype cut = bytes.size();
    while (cut > 0 && static_cast<unsigned char>(bytes.data()[cut - 1]) >= 0x80) --cut;
    const std::string_view rest = View(bytes, cut);
    scratch.Resize(0);
    const engine::Utf8ScanResult r = scan(rest, false, scratch.Extend(qsizetype(2 * rest.size() + 4)));
    invalid = r.invalid;
    return cut + qsizetype(r.consumed);
}

// Chunks lane, lane + lanes, lane + 2 lanes ... each translated as soon as it is read and
// written in its turn.
void TranslateLane(Run& run, int lane, int lanes, qsizetype chunkSize) {
    ByteBuffer output(2 * chunkSize + 4);
    try {
        for (std::int64_t j = lane;; j += lanes) {
            const Chunk* chunk = run.relay.Filled(std::size_t(lane));
            if (!chunk) return;
            const std::string_view in = View(chunk->bytes);
            output.Resize(0);
            const engine::Utf8ScanResult r = run.scan(in, chunk->atEnd, output.Extend(qsizetype(2 * in.size() + 4)));
            output.Resize(qsizetype(r.written));
            const qint64 invalidAt =
                chunk->offset + qint64(r.consumed + utf::ValidUtf8Prefix(in.substr(r.consumed)).valid);
            const std::exception_ptr readFailure = chunk->readFailure;
            const bool atEnd = chunk->atEnd;
            run.relay.Done(std::size_t(lane));
            if (!run.relay.turns.Await(j, lane)) return;
            WriteInSlices(run.sink, QByteArrayView(output.data(), output.size()));
            if (r.invalid) throw UndecodableError(run.name, invalidAt, "UTF-8");
            if (readFailure) std::rethrow_exception(readFailure);
            if (atEnd) return run.relay.Stop();
            run.relay.turns.Pass(int((j + 1) % lanes));
        }
    } catch (...) {
        run.relay.Stop();
        throw;
    }
}

// The reading thread's part: each chunk starts with what the last one left undecided, then
// takes one read, waiting for it, and whatever else the input holds already.
void ReadAhead(Run& run, int lanes, int fd, const ReadInput& read, QByteArrayView start, qint64 offset,
               qsizetype chunkSize) {
    ByteBuffer carried(chunkSize);
    std::memcpy(carried.Extend(start.size()), start.data(), std::size_t(start.size()));
    carried.Resize(start.size());
    ByteBuffer scratch(0);
    for (std::int64_t j = 0;; ++j) {
        const std::size_t lane = std::size_t(j % lanes);
        Chunk* const empty = run.relay.Empty(lane);
        if (!empty) return;
        Chunk& chunk = *empty;
        chunk.bytes.Resize(0);
        std::memcpy(chunk.bytes.Extend(carried.size()), carried.data(), std::size_t(carried.size()));
        chunk.bytes.Resize(carried.size());
        chunk.offset = offset;
        chunk.atEnd = false;
        chunk.readFailure = nullptr;
        try {
            // What was carried over waits for more, however much of it there is; what was
            // read before the run, not.
            const bool waitForMore = j > 0 || start.empty();
            for (bool first = true; first || chunk.bytes.size() < chunkSize; first = false) {
                if (first && waitForMore ? !run.relay.stopped.AwaitInput(fd) : !StopSignal::InputWaiting(fd)) {
                    if (first && waitForMore) return;  // the run is over
                    break;
                }
                const qsizetype room = std::max(chunkSize - chunk.bytes.size(), qsizetype(1));
                const qsizetype n = read(chunk.bytes.Extend(room), room);
                chunk.bytes.Resize(chunk.bytes.size() + n);
                if (n == 0) {
                    chunk.atEnd = true;
                    break;
                }
            }
        } catch (const files::Error&) {
            chunk.readFailure = std::current_exception();
        }
        bool invalid = false;
        const qsizetype decided =
            chunk.atEnd || chunk.readFailure ? chunk.bytes.size() : Decided(chunk.bytes, run.scan, scratch, invalid);
        carried.Resize(0);
        const qsizetype left = chunk.bytes.size() - decided;
        std::memcpy(carried.Extend(left), chunk.bytes.data() + decided, std::size_t(left));
        carried.Resize(left);
        offset += decided;
        const bool last = chunk.atEnd || chunk.readFailure || invalid;
        run.relay.Hand(lane);
        if (last) return;
    }
}

}  // namespace

bool TranslateReadAhead(int fd, const ReadInput& read, const QString& name, bool reverse,
                        const engine::ScanKernel& kernel, QByteArrayView start, qint64 offset, qsizetype chunkSize,
                        int threads, Sink& sink, const ParallelSystem& system) {
    if (threads < 2) return false;
    Run run(reverse, kernel, name, sink, threads - 1);
    return RunRelayed(
        system, threads, run.relay, [&](int lane, int lanes) { TranslateLane(run, lane, lanes, chunkSize); },
        [&](int lanes) { ReadAhead(run, lanes, fd, read, start, offset, chunkSize); });
}

}  // namespace cli
