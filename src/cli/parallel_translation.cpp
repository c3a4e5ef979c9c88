#include "parallel_translation.h"

#include "byte_buffer.h"
#include "lanes.h"

#include "engine/scan_kernels.h"
#include "files/error.h"
#include "files/posix_io.h"
#include "utf/code_points.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <sys/stat.h>

namespace cli {

namespace {

// A piece is read and translated this much at a time, so that a thread holds the
// translation of its piece and little of the piece itself.
constexpr qsizetype kRead = 64 * 1024;

// A piece belongs to the thread that reads it; the sink and the progress belong to the
// thread whose turn it is to write (see Turns).
struct Piece {
    qint64 start = 0;
    qint64 end = 0;                  // just after an ASCII byte, or at the end of the file
    bool atEnd = false;
    bool cut = true;                 // false: no ASCII byte to cut after, the threads stop here
    std::exception_ptr readFailure;  // reported in its turn, after the pieces before it
    ByteBuffer output{0};
    std::optional<qint64> invalidAt;  // offset in the file of the first invalid byte
};

ssize_t Pread(const ParallelSystem& system, int fd, char* buffer, std::size_t size, off_t offset) {
    return system.pread ? system.pread(fd, buffer, size, offset) : files::posix::PreadAll(fd, buffer, size, offset);
}

qsizetype AfterLastAscii(const ByteBuffer& bytes) {
    qsizetype n = bytes.size();
    while (n > 0 && static_cast<unsigned char>(bytes.data()[n - 1]) >= 0x80) --n;
    return n;
}

// Just after the last ASCII byte of the window [windowStart - size, windowStart), read
// backwards a little at a time (a line is seldom long); nothing when it has none.
std::optional<qint64> CutBefore(const ParallelSystem& system, int fd, qint64 windowStart, qsizetype size,
                                const QString& name, QByteArray& bytes) {
    const qint64 first = windowStart - size;
    qsizetype step = 4096;
    for (qint64 end = windowStart; end > first; step *= 4) {
        const qint64 from = std::max(first, end - step);
        bytes.resize(end - from);
        const ssize_t filled = Pread(system, fd, bytes.data(), std::size_t(bytes.size()), off_t(from));
        if (filled < 0) throw ReadError(name, errno);
        for (qsizetype i = filled; i > 0; --i)
            if (static_cast<unsigned char>(bytes[i - 1]) < 0x80) return from + i;
        end = from;
    }
    return std::nullopt;
}

// Translates the first `n` bytes of `input`, which start at `at` in the file and end after
// an ASCII byte or at the end of the file, where nothing waits for what follows; false at
// an invalid byte, which ends the piece.
bool TranslatePart(Piece& piece, const ByteBuffer& input, qsizetype n, qint64 at, bool reverse,
                   const engine::ScanKernel& kernel) {
    const auto scan = reverse ? kernel.reverse : kernel.forward;
    const std::string_view in(input.data(), std::size_t(n));
    const engine::Utf8ScanResult r = scan(in, true, piece.output.Extend(2 * n + 4));
    piece.output.Resize(piece.output.size() + qsizetype(r.written));
    if (r.invalid)
        piece.invalidAt = at + qint64(r.consumed) + qint64(utf::ValidUtf8Prefix(in.substr(r.consumed)).valid);
    return !r.invalid;
}

// The one job that the threads share. The progress is the writing thread's (see Turns).
struct Run {
    const ParallelSystem& system;
    int fd;
    const QString& name;
    bool reverse;
    const engine::ScanKernel& kernel;
    qsizetype pieceSize;
    Sink& sink;
    ParallelProgress& progress;
    Turns turns;
    qint64 origin;  // taken before any turn
    struct FileState {
        qint64 size = -1;
        timespec modified{};
    } before;
};

// Piece k of the text from `origin` on: the file is seen as windows of `pieceSize` bytes,
// and each piece runs from just after the last ASCII byte of the window before its own to
// just after the last ASCII byte of its own. Where a piece starts and ends depends on the
// file alone, so that each thread finds its pieces without waiting for the others'. The
// piece is translated as it is read, `kRead` bytes at a time, each time up to its last
// ASCII byte; `input` holds what waits for the next read.
void ReadPiece(const Run& run, qint64 k, Piece& piece, ByteBuffer& input, QByteArray& scratch) {
    const qint64 windowStart = run.origin + k * run.pieceSize;
    const qint64 windowEnd = windowStart + run.pieceSize;
    piece.atEnd = false;
    piece.cut = true;
    piece.readFailure = nullptr;
    piece.invalidAt.reset();
    piece.output.Resize(0);
    input.Resize(0);
    try {
        piece.start = windowStart;
        if (k > 0) {
            const std::optional<qint64> cut =
                CutBefore(run.system, run.fd, windowStart, run.pieceSize, run.name, scratch);
            if (!cut) {
                piece.cut = false;
                return;
            }
            piece.start = *cut;
        }
        qint64 at = piece.start;  // of input's first byte
        for (qint64 position = piece.start;;) {
            const qsizetype wanted = qsizetype(std::min<qint64>(kRead, windowEnd - position));
            const ssize_t filled =
                Pread(run.system, run.fd, input.Extend(wanted), std::size_t(wanted), off_t(position));
            if (filled < 0) throw ReadError(run.name, errno);
            input.Resize(input.size() + qsizetype(filled));
            position += filled;
            if (filled < wanted) {
                piece.atEnd = true;
                piece.end = position;
                TranslatePart(piece, input, input.size(), at, run.reverse, run.kernel);
                return;
            }
            if (const qsizetype cut = AfterLastAscii(input); cut > 0) {
                if (!TranslatePart(piece, input, cut, at, run.reverse, run.kernel)) return;
                input.Drop(cut);
                at += cut;
            }
            if (position == windowEnd) {
                piece.end = at;
                piece.cut = at > piece.start;
                return;
            }
        }
    } catch (const files::Error&) {
        piece.readFailure = std::current_exception();
    }
}

// What the file was when the run began. One thread reads every offset once, but two read
// the bytes around each cut, once each: a file rewritten in between would give those
// bytes twice or not at all, so it must not go unnoticed.
Run::FileState StateOf(int fd) {
    Run::FileState state;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return state;
    state.size = qint64(info.st_size);
    state.modified = info.st_mtim;
    return state;
}

// Grown with the same start, as by an append, which the run reads as far as it got.
bool KeptBy(const Run::FileState& before, const Run::FileState& now) {
    return now.size > before.size ||
           (now.size == before.size && now.modified.tv_sec == before.modified.tv_sec &&
            now.modified.tv_nsec == before.modified.tv_nsec);
}

// Writes what the piece translated; an invalid byte ends the input there, and a file that
// changed ends it after the last piece the threads agreed on.
void Deliver(const Run& run, const Piece& piece) {
    ParallelProgress& progress = run.progress;
    if (piece.start != progress.reached || !KeptBy(run.before, StateOf(run.fd)))
        throw files::Error(files::Access::Read, run.name, files::Cause::Changed);
    WriteInSlices(run.sink, QByteArrayView(piece.output.data(), piece.output.size()));
    if (piece.invalidAt) {
        progress.reached = *piece.invalidAt;
        throw UndecodableError(run.name, *piece.invalidAt - progress.origin, "UTF-8");
    }
    progress.reached = piece.end;
    progress.finished = piece.atEnd;
}

// One thread's share: pieces lane, lane + lanes, lane + 2 lanes ... each read, translated,
// and written in its turn.
void TranslateLane(Run& run, int lane, int lanes) {
    Piece piece;
    piece.output = ByteBuffer(2 * run.pieceSize + 4 * kRead);
    ByteBuffer input(2 * kRead);
    QByteArray scratch;
    try {
        for (qint64 k = lane; !run.turns.Over(); k += lanes) {
            ReadPiece(run, k, piece, input, scratch);
            if (!run.turns.Await(k, lane)) return;
            if (piece.readFailure) std::rethrow_exception(piece.readFailure);
            if (!piece.cut) return run.turns.End();
            Deliver(run, piece);
            if (piece.atEnd) return run.turns.End();
            run.turns.Pass((lane + 1) % lanes);
        }
    } catch (...) {
        run.turns.End();
        throw;
    }
}

}  // namespace

// Each thread reads, translates and writes its own pieces, the writes in order, so that
// one thread's copy into the output (the page cache, for a file) runs beside the others'
// reading and translating.
void TranslateInParallel(int fd, const QString& name, bool reverse, const engine::ScanKernel& kernel,
                         qsizetype pieceSize, int threads, Sink& sink, ParallelProgress& progress,
                         const ParallelSystem& system) {
    Run run{system,   fd,       name,           reverse,          kernel,     pieceSize,
            sink,     progress, Turns(threads), progress.reached, StateOf(fd)};
    Crew crew(system, threads, [&run](int lane, int lanes) { TranslateLane(run, lane, lanes); });
    if (crew.lanes() == 1) return;  // one thread, from where the run began
    TranslateLane(run, 0, crew.lanes());
    crew.Join();
}

}  // namespace cli
