#include "parallel_translation.h"

#include "engine/scan_kernels.h"
#include "files/error.h"
#include "files/interrupt_cleanup.h"
#include "files/posix_io.h"
#include "utf/code_points.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>

namespace cli {

namespace {

// A piece belongs to the thread that reads it; the sink and the progress belong to the
// thread whose turn it is to write (see Turns).
struct Piece {
    qint64 start = 0;
    QByteArray input;          // ends after an ASCII byte, or at the end of the file
    bool atEnd = false;
    bool cut = true;           // false: no ASCII byte to cut after, the two threads stop here
    std::exception_ptr readFailure;  // reported in its turn, after the pieces before it
    QByteArray output;
    qsizetype written = 0;
    std::optional<qint64> invalidAt;  // offset in the file of the first invalid byte
};

ssize_t Pread(const ParallelSystem& system, int fd, char* buffer, std::size_t size, off_t offset) {
    return system.pread ? system.pread(fd, buffer, size, offset) : files::posix::PreadAll(fd, buffer, size, offset);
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

// Piece k of the text from `origin` on: the file is seen as windows of `size` bytes, and
// each piece runs from just after the last ASCII byte of the window before its own to
// just after the last ASCII byte of its own. Where a piece starts and ends depends on
// the file alone, so that each thread finds its pieces without waiting for the other's.
void ReadPiece(const ParallelSystem& system, int fd, qint64 origin, qint64 k, qsizetype size, const QString& name,
               Piece& piece, QByteArray& scratch) {
    const qint64 windowStart = origin + k * size;
    piece.atEnd = false;
    piece.cut = true;
    piece.readFailure = nullptr;
    piece.input.clear();
    try {
        piece.start = windowStart;
        if (k > 0) {
            const std::optional<qint64> cut = CutBefore(system, fd, windowStart, size, name, scratch);
            if (!cut) {
                piece.cut = false;
                return;
            }
            piece.start = *cut;
        }
        const qsizetype wanted = qsizetype(windowStart + size - piece.start);
        piece.input.resize(wanted);
        const ssize_t filled = Pread(system, fd, piece.input.data(), std::size_t(wanted), off_t(piece.start));
        if (filled < 0) throw ReadError(name, errno);
        piece.atEnd = filled < wanted;
        piece.input.truncate(filled);
        if (piece.atEnd) return;
        qsizetype cut = filled;
        while (cut > 0 && static_cast<unsigned char>(piece.input[cut - 1]) >= 0x80) --cut;
        piece.input.truncate(cut);
        piece.cut = cut > 0;
    } catch (const files::Error&) {
        piece.readFailure = std::current_exception();
    }
}

void Translate(Piece& piece, bool reverse, const engine::ScanKernel& kernel) {
    const auto scan = reverse ? kernel.reverse : kernel.forward;
    piece.output.resize(2 * piece.input.size() + 4);
    const std::string_view in(piece.input.constData(), std::size_t(piece.input.size()));
    // Cut after an ASCII byte, a piece ends as the text would: nothing waits for what follows.
    const engine::Utf8ScanResult r = scan(in, true, piece.output.data());
    piece.written = qsizetype(r.written);
    piece.invalidAt.reset();
    if (r.invalid)
        piece.invalidAt = piece.start + qint64(r.consumed) + qint64(utf::ValidUtf8Prefix(in.substr(r.consumed)).valid);
}

// The second thread, which runs one job. The job's exception comes back to Wait; without
// Wait (another exception is on its way out) it is dropped, but the job still ends before
// the caller's sink and progress, which it uses, do.
class Worker {
public:
    // Started with the cleanup's signals blocked, which it inherits: they must reach the
    // main thread, whose handler removes the temporary file that the main thread owns.
    // All but SIGPIPE: this thread writes too, and a write of its own to a closed pipe
    // must end the program as the main thread's does, not come back as EPIPE.
    // Throws std::system_error (or bad_alloc) when no thread can be had.
    Worker(const ParallelSystem& system, std::function<void()> job) {
        files::interrupt_cleanup::SignalsHeld held;
        std::function<void()> body = [this, job = std::move(job)] {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
            try {
                job();
            } catch (...) {
                failure_ = std::current_exception();
            }
        };
        thread_ = system.startThread ? system.startThread(std::move(body)) : std::thread(std::move(body));
    }
    ~Worker() {
        if (thread_.joinable()) thread_.join();
    }

    void Wait() {
        thread_.join();
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::exception_ptr failure_;  // written by the thread, read once it is joined
    std::thread thread_;          // last: started once the rest is ready
};

// What the file was when the run began. One thread reads every offset once, but two read
// the bytes around each cut twice, once each: a file rewritten in between would give
// those bytes twice or not at all, so it must not go unnoticed.
struct FileState {
    explicit FileState(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) return;
        size = qint64(info.st_size);
        modified = info.st_mtim;
    }
    // Grown with the same start, as by an append, which the run reads as far as it got.
    bool KeptBy(const FileState& now) const {
        return now.size > size ||
               (now.size == size && now.modified.tv_sec == modified.tv_sec && now.modified.tv_nsec == modified.tv_nsec);
    }

    qint64 size = -1;
    timespec modified{};
};

// Writes what the piece translated; an invalid byte ends the input there, and a file that
// changed ends it after the last piece both threads agreed on.
void Deliver(int fd, const FileState& before, const Piece& piece, const QString& name, Sink& sink,
             ParallelProgress& progress) {
    if (piece.start != progress.reached || !before.KeptBy(FileState(fd)))
        throw files::Error(files::Access::Read, name, files::Cause::Changed);
    sink.Write(QByteArrayView(piece.output.constData(), piece.written));
    if (piece.invalidAt) {
        progress.reached = *piece.invalidAt;
        throw UndecodableError(name, *piece.invalidAt - progress.origin, "UTF-8");
    }
    progress.reached = piece.start + piece.input.size();
    progress.finished = piece.atEnd;
}

// Whose turn it is to write: the pieces are written in order, whichever thread translated
// them, and once the run is over (the end of the file, a piece that cannot be cut, a
// failure) no other piece is.
class Turns {
public:
    // Waits for piece k's turn; false when the run ended before it.
    bool Await(qint64 k) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return over_ || next_ == k; });
        return !over_;
    }
    bool Over() {
        std::lock_guard lock(mutex_);
        return over_;
    }
    void Pass() {
        {
            std::lock_guard lock(mutex_);
            ++next_;
        }
        changed_.notify_all();
    }
    void End() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    qint64 next_ = 0;
    bool over_ = false;
};

// One thread's share: pieces k, k + 2, k + 4 ... each read, translated, and written in its
// turn.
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
    qint64 origin;  // taken before any turn: the progress is then the writing thread's
    FileState before;
};

void TranslateLane(Run& run, qint64 k) {
    Piece piece;
    QByteArray scratch;
    try {
        for (; !run.turns.Over(); k += 2) {
            ReadPiece(run.system, run.fd, run.origin, k, run.pieceSize, run.name, piece, scratch);
            if (piece.cut && !piece.readFailure) Translate(piece, run.reverse, run.kernel);
            if (!run.turns.Await(k)) return;
            if (piece.readFailure) std::rethrow_exception(piece.readFailure);
            if (!piece.cut) return run.turns.End();
            Deliver(run.fd, run.before, piece, run.name, run.sink, run.progress);
            if (piece.atEnd) return run.turns.End();
            run.turns.Pass();
        }
    } catch (...) {
        run.turns.End();
        throw;
    }
}

}  // namespace

// Two threads, each with every other piece: each reads, translates and writes its own,
// the writes in order, so that one thread's copy into the output (the page cache, for a
// file) runs beside the other's reading and translating.
void TranslateInParallel(int fd, const QString& name, bool reverse, const engine::ScanKernel& kernel,
                         qsizetype pieceSize, Sink& sink, ParallelProgress& progress, const ParallelSystem& system) {
    Run run{system, fd, name, reverse, kernel, pieceSize, sink, progress, {}, progress.reached, FileState(fd)};
    std::optional<Worker> worker;
    try {
        worker.emplace(system, [&run] { TranslateLane(run, 1); });
    } catch (const std::system_error&) {
        return;  // one thread, from where the run began
    } catch (const std::bad_alloc&) {
        return;
    }
    TranslateLane(run, 0);
    worker->Wait();
}

}  // namespace cli
