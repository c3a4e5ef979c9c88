#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>
#include <sys/types.h>
#include <thread>

#include "engine/scan_kernels.h"
#include "reading/kanji_reader.h"
#include "charset/error.h"
#include "charset/stream_encoder.h"
#include "files/error.h"

namespace cli {

// A failure of the output, after which nothing more can be written.
class OutputError : public files::Error {
public:
    explicit OutputError(files::Error error) : files::Error(std::move(error)) {}
};

// An input that is the very file standard output writes to: reading it would feed the
// output back into itself.
class SameAsOutputError : public std::runtime_error {
public:
    explicit SameAsOutputError(QString file);
    const QString& file() const { return file_; }

private:
    QString file_;
};

// Where the translated bytes go. Write throws OutputError on failure.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(QByteArrayView bytes) = 0;
};

// The output of a run: its character set, where its bytes go, and the converter, whose
// state lasts from one input to the next so that the inputs come out as one text (iconv's
// UTF-16 writes its mark once, at the start; ISO-2022-JP returns to ASCII once, at the end).
class Output {
public:
    Output(QByteArray charset, Sink& sink) : charset_(charset), encoder_(std::move(charset)), sink_(sink) {}

    const QByteArray& charset() const { return charset_; }
    Sink& sink() { return sink_; }
    charset::StreamEncoder& encoder() { return encoder_; }
    // Ends the output in its charset's initial state; after the last input.
    void Finish() { sink_.Write(encoder_.Finish().body); }

private:
    QByteArray charset_;
    charset::StreamEncoder encoder_;
    Sink& sink_;
};

// The output's converter opened for `sink`. The system may have none to give (no
// descriptor left): that is the output's failure, an OutputError naming `shown`.
Output OpenOutput(QByteArray charset, Sink& sink, const QString& shown);

// The system calls of the threads' paths, which tests replace to fail as a real system
// can; empty: the system's own.
struct ParallelSystem {
    // Starts a thread; throws std::system_error when none can be had.
    std::function<std::thread(std::function<void()>)> startThread = {};
    // Reads `size` bytes from `offset`, fewer only at the end; -1 with errno set on failure.
    std::function<ssize_t(int fd, char* buffer, std::size_t size, off_t offset)> pread = {};
};

struct StreamOptions {
    qsizetype pieceSize = 64 * 1024;                  // how much is read at a time
    const engine::ScanKernel* kernel = nullptr;  // scan path; nullptr: the active one
    // A regular UTF-8 file of at least four such pieces is translated on several threads,
    // and UTF-8 from a pipe or a terminal read ahead in chunks of up to this size; 0: never;
    // -1: as suits the number of threads (smaller pieces for more, as each holds one).
    qsizetype parallelPieceSize = -1;
    // Reads the kanji as kana, a line at a time, before a forward translation; nullptr: none.
    reading::KanjiReader* kana = nullptr;
    // How many threads an input may take; 0: as many as pay on this machine.
    int threads = 0;
    // The output is a pipe, which takes a translation no faster than a few threads make it.
    bool pipeOutput = false;
    ParallelSystem system = {};
};

// Reads `fd` to its end as one text, in `inputCharset` unless it starts with a byte-order
// mark, and writes its translation to `output`, piece by piece, in memory that does not
// grow with the input. After each read it writes all that the input so far decides, so
// that a line typed at a terminal comes back at once. `name` is how failures name the
// input. Throws, for the input (file() is `name`): charset::Error for a byte sequence that is
// not valid in the input's character set (Cause::Undecodable, with what the input looks
// like when the charset detector names a charset it is valid in) and a character the
// output's character set cannot hold (Cause::Unencodable); files::Error for a failed read
// and a file rewritten under the two threads (Cause::Changed). OutputError for the output.
void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& inputCharset, Output& output,
                     const StreamOptions& options = {});
// One input, in and out in `charset`, as a run of its own.
void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& charset, Sink& sink,
                     const StreamOptions& options = {});

// The failure to read an input.
files::Error ReadError(const QString& name, int errorNumber);
// Bytes that are not valid in the input's character set, at `offset` from its start.
charset::Error UndecodableError(const QString& name, qint64 offset, const QByteArray& charset);

}  // namespace cli
