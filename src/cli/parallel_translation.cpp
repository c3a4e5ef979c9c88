#include "parallel_translation.h"

#include "engine/utf8_scan.h"
#include "textfile/messages.h"

#include <cerrno>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>

namespace cli {

namespace {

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
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t n = ::pread(fd, piece.input.data() + filled, std::size_t(size - filled), off_t(start + filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw InputError(name, textfile::messages::SystemErrorText(errno));
        if (n == 0) break;
        filled += n;
    }
    piece.atEnd = filled < size;
    piece.input.truncate(filled);
    if (piece.atEnd) return true;
    qsizetype cut = filled;
    while (cut > 0 && static_cast<unsigned char>(piece.input[cut - 1]) >= 0x80) --cut;
    piece.input.truncate(cut);
    return cut > 0;
}

void Translate(Piece& piece, bool reverse, const engine::detail::Utf8Kernel& kernel) {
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
    Worker() : thread_([this] { run(); }) {}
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
    std::thread thread_;
};

// Writes what the piece translated; an invalid byte ends the input there.
void Deliver(const Piece& piece, const QString& name, Sink& sink) {
    sink.Write(QByteArrayView(piece.output.constData(), piece.written));
    if (piece.invalidAt) throw InputError(name, UndecodableReason(*piece.invalidAt, "UTF-8"));
}

}  // namespace

std::optional<qint64> TranslateInParallel(int fd, qint64 offset, const QString& name, bool reverse,
                                          const engine::detail::Utf8Kernel& kernel, qsizetype pieceSize, Sink& sink) {
    Worker worker;
    Piece first;
    Piece second;
    for (qint64 next = offset;;) {
        if (!ReadPiece(fd, next, pieceSize, name, first)) return next;
        if (first.atEnd) {
            Translate(first, reverse, kernel);
            Deliver(first, name, sink);
            return std::nullopt;
        }
        next += first.input.size();
        const bool paired = ReadPiece(fd, next, pieceSize, name, second);
        if (paired) worker.Start([&] { Translate(second, reverse, kernel); });
        try {
            Translate(first, reverse, kernel);
        } catch (...) {
            worker.Wait();
            throw;
        }
        worker.Wait();
        Deliver(first, name, sink);
        if (!paired) return next;
        Deliver(second, name, sink);
        if (second.atEnd) return std::nullopt;
        next += second.input.size();
    }
}

}  // namespace cli
