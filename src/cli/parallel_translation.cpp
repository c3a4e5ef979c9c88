#include "parallel_translation.h"

#include "engine/utf8_scan.h"
#include "textfile/interrupt_cleanup.h"
#include "textfile/posix_io.h"

#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace cli {

namespace {

// A piece has one writer at a time. The pair's first piece belongs to the main thread. The
// second belongs to the worker while its job runs, except that the main thread may read
// start, input and atEnd once the job's promise says they are read (the worker then writes
// only output, written and invalidAt, which are other memory locations), and everything
// after Worker::Wait. The sink and the progress belong to the thread whose turn it is to
// write (see TranslateInParallel).
struct Piece {
    qint64 start = 0;
    QByteArray input;          // ends after an ASCII byte, or at the end of the file
    bool atEnd = false;
    QByteArray output;
    qsizetype written = 0;
    std::optional<qint64> invalidAt;  // offset in the file of the first invalid byte
};

// Reads the piece at `start`, cut after its last ASCII byte; false when it has none.
bool ReadPiece(int fd, qint64 start, qsizetype size, const QString& name, Piece& piece) {
    piece.start = start;
    piece.input.resize(size);
    const ssize_t filled = textfile::posix::PreadAll(fd, piece.input.data(), std::size_t(size), off_t(start));
    if (filled < 0) throw ReadError(name, errno);
    piece.atEnd = filled < size;
    piece.input.truncate(filled);
    if (piece.atEnd) return true;
    qsizetype cut = filled;
    while (cut > 0 && static_cast<unsigned char>(piece.input[cut - 1]) >= 0x80) --cut;
    piece.input.truncate(cut);
    return cut > 0;
}

void Translate(Piece& piece, bool reverse, const engine::detail::ScanKernel& kernel) {
    const auto scan = reverse ? kernel.reverse : kernel.forward;
    piece.output.resize(2 * piece.input.size() + 4);
    const std::string_view in(piece.input.constData(), std::size_t(piece.input.size()));
    // Cut after an ASCII byte, a piece ends as the text would: nothing waits for what follows.
    const engine::detail::Utf8ScanResult r = scan(in, true, piece.output.data());
    piece.written = qsizetype(r.written);
    piece.invalidAt.reset();
    if (r.invalid)
        piece.invalidAt = piece.start + qint64(r.consumed) + qint64(engine::detail::ValidUtf8Prefix(in.substr(r.consumed)));
}

// One more thread, which runs one job at a time. A job's exception (out of memory) comes
// back to the thread that waits for it.
class Worker {
public:
    // Started with the cleanup's signals blocked, which it inherits: they must reach the
    // main thread, whose handler removes the temporary file that the main thread owns.
    // All but SIGPIPE: this thread writes too, and a write of its own to a closed pipe
    // must end the program as the main thread's does, not come back as EPIPE.
    Worker() {
        textfile::interrupt_cleanup::SignalsHeld held;
        thread_ = std::thread([this] {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
            run();
        });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Start(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(job);
        }
        wake_.notify_all();
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return !job_; });
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || job_; });
            if (!job_) return;
            lock.unlock();
            std::exception_ptr failure;
            try {
                job_();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            failure_ = failure;
            job_ = nullptr;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void()> job_;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::thread thread_;  // last: started once the rest is ready
};

// Writes what the piece translated; an invalid byte ends the input there.
void Deliver(const Piece& piece, const QString& name, Sink& sink, ParallelProgress& progress) {
    sink.Write(QByteArrayView(piece.output.constData(), piece.written));
    if (piece.invalidAt) {
        progress.reached = *piece.invalidAt;
        throw UndecodableError(name, *piece.invalidAt - progress.origin, "UTF-8");
    }
    progress.reached = piece.start + piece.input.size();
    progress.finished = piece.atEnd;
}

// Waits for the worker's job, whose exception is dropped when another one is already on
// its way out: the job uses the caller's pieces, so it must end before they do.
class JobGuard {
public:
    explicit JobGuard(Worker& worker) : worker_(worker) {}
    ~JobGuard() {
        if (!waited_) try {
                worker_.Wait();
            } catch (...) {
            }
    }
    void Wait() {
        waited_ = true;
        worker_.Wait();
    }

private:
    Worker& worker_;
    bool waited_ = false;
};

// A promise that the piece before another one has been written, kept broken (false) when
// the thread that holds it leaves without writing: the other piece is then never written.
class TurnToWrite {
public:
    ~TurnToWrite() {
        if (!given_) promise_.set_value(false);
    }
    std::shared_future<bool> Awaited() { return promise_.get_future().share(); }
    void Give() {
        given_ = true;
        promise_.set_value(true);
    }

private:
    std::promise<bool> promise_;
    bool given_ = false;
};

}  // namespace

// The pieces go in pairs, the first translated here and the second by the worker, which
// reads it itself as soon as the first is read: each read overlaps the other thread's
// translating, and each piece still starts exactly where the one before it was cut.
// Each thread also writes the piece it translated, once the piece before it is written:
// the copy into the output (the page cache, for a file) then runs beside the other
// thread's translating instead of after it, on the main thread alone.
void TranslateInParallel(int fd, const QString& name, bool reverse, const engine::detail::ScanKernel& kernel,
                         qsizetype pieceSize, Sink& sink, ParallelProgress& progress) {
    Worker worker;
    Piece first;
    Piece second;
    if (!ReadPiece(fd, progress.reached, pieceSize, name, first)) return;
    bool firstTranslated = false;
    for (qint64 next = first.start + first.input.size();;) {
        if (first.atEnd) {
            if (!firstTranslated) Translate(first, reverse, kernel);
            return Deliver(first, name, sink, progress);
        }
        std::promise<bool> secondRead;  // whether it has an ASCII byte to cut after
        std::future<bool> secondCut = secondRead.get_future();
        // In this order, so that on the way out the worker is told it will not write
        // before it is waited for.
        JobGuard job(worker);
        TurnToWrite firstWritten;
        worker.Start([&, turn = firstWritten.Awaited()] {
            try {
                if (!ReadPiece(fd, next, pieceSize, name, second)) return secondRead.set_value(false);
            } catch (...) {
                return secondRead.set_exception(std::current_exception());
            }
            secondRead.set_value(true);
            Translate(second, reverse, kernel);
            // The sink and the progress are this thread's from here until Worker::Wait.
            if (turn.get()) Deliver(second, name, sink, progress);
        });
        if (!firstTranslated) Translate(first, reverse, kernel);
        Deliver(first, name, sink, progress);
        firstWritten.Give();
        if (!secondCut.get() || second.atEnd) return job.Wait();
        // The next pair's first piece, read and translated while the worker translates and
        // writes; a failure to read it comes after the second piece's output, as it would
        // in order.
        const qint64 third = next + second.input.size();
        std::exception_ptr thirdFailure;
        bool thirdCut = false;
        try {
            thirdCut = ReadPiece(fd, third, pieceSize, name, first);
            if (thirdCut) Translate(first, reverse, kernel);
        } catch (...) {
            thirdFailure = std::current_exception();
        }
        job.Wait();
        if (thirdFailure) std::rethrow_exception(thirdFailure);
        if (!thirdCut) return;
        firstTranslated = true;
        next = third + first.input.size();
    }
}

}  // namespace cli
