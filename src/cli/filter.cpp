#include "filter.h"

#include "charset_hint.h"
#include "lanes.h"
#include "parallel_readings.h"
#include "parallel_translation.h"
#include "pipe_size.h"
#include "read_ahead.h"
#include "translated_writer.h"

#include "engine/scan_kernels.h"
#include "engine/stream_translator.h"
#include "reading/stream_reader.h"
#include "charset/decode.h"
#include "charset/locale_charset.h"
#include "charset/stream_decoder.h"
#include "charset/stream_encoder.h"
#include "files/posix_io.h"
#include "utf/code_points.h"
#include "utf/text_position.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

using utf::View;

// Threads for a regular file. Each holds the translation of its piece, so that the memory
// is that of the pieces (kFilePieces in all) and more threads take smaller pieces: eight
// of a quarter of a megabyte keep the filter under 16 MB, where more would have to take
// pieces so small that the handing on of turns costs what they gain (bench/README.md).
constexpr int kFileThreads = 8;
// Into a pipe, whose reader takes each write in turn, more threads than these only wait
// on one another (bench/README.md).
constexpr int kFileThreadsToPipe = 4;
constexpr qsizetype kFilePieces = 2 * 1024 * 1024;
constexpr qsizetype kLargestFilePiece = 512 * 1024;
// Threads for a pipe or a terminal: one reads ahead and the others translate; two
// translating threads already keep up with what a pipe brings (bench/README.md).
constexpr int kPipeThreads = 3;
constexpr qsizetype kPipeChunk = 256 * 1024;
// Threads that read kanji with MeCab, beside the one that reads the input: each takes a
// lattice of its own, and MeCab's time falls with each one added; past sixteen the
// decoding and cutting, and the translation and writing in turn, which stay on one thread
// at a time, would be most of what is left (bench/README.md).
constexpr int kKanaThreads = 16;

// Reads an input in turn, and keeps the start of one that cannot be read again (a pipe, a
// terminal), for the hint that a decoding error may need.
class Reader {
public:
    Reader(int descriptor, const QString& shown, qint64 offset, HeldBytes* held)
        : fd(descriptor), name(shown), start(offset), held_(held) {}

    // Up to `size` bytes into `buffer`; 0 at the end of the input.
    qsizetype Read(char* buffer, qsizetype size) {
        const ssize_t n = files::posix::ReadSome(fd, buffer, std::size_t(size));
        if (n < 0) throw ReadError(name, errno);
        if (held_) {
            held_->Keep(QByteArrayView(buffer, qsizetype(n)));
            if (n == 0) held_->End();
        }
        return n;
    }

    const int fd;
    const QString& name;
    const qint64 start;  // a regular file's offset where the input began; -1 for any other input

private:
    HeldBytes* held_;
};

// The general way: decode to UTF-16, translate, encode. Serves every character set.
class DecodingTranslator {
public:
    DecodingTranslator(charset::StreamDecoder decoder, bool reverse, const engine::ScanKernel& kernel,
                       Output& output, const QString& name, reading::KanjiReader* kana)
        : decoder_(std::move(decoder)),
          writer_(reverse, kernel, output, name),
          name_(name),
          kana_(kana ? std::optional<reading::StreamReader>(std::in_place, *kana) : std::nullopt) {}

    void Feed(QByteArrayView bytes) {
        decoder_.Feed(bytes, text_);
        pass();
    }

    void Finish() {
        decoder_.Finish(text_);
        pass();
        if (kana_) {
            read_.clear();
            kana_->Finish(read_);
            writer_.Write(read_);
        }
        writer_.Finish();
    }

private:
    // What came before an invalid sequence is still written, translated as if the input
    // ended there, as iconv writes what it converted.
    void pass() {
        std::u16string_view text = View(text_);
        if (kana_) {
            read_.clear();
            kana_->Feed(text, read_);
            if (decoder_.error()) kana_->Finish(read_);
            text = read_;
        }
        writer_.Write(text);
        text_.clear();
        if (const auto& error = decoder_.error()) {
            writer_.Finish();
            throw UndecodableError(name_, error->offset, error->charset);
        }
    }

    charset::StreamDecoder decoder_;
    TranslatedWriter writer_;
    QString name_;
    std::optional<reading::StreamReader> kana_;
    QString text_;
    std::u16string read_;  // text_ with its kanji read, when kana_ is set
};

// UTF-8 in and out, the usual case: translated as bytes, without decoding and encoding
// every character. `input` is what was read already, from `offset` in the file on.
void TranslateUtf8(Reader& reader, bool reverse, QByteArray input, qint64 offset, bool atEnd, Sink& sink,
                   qsizetype pieceSize, const engine::ScanKernel& kernel) {
    const auto scan = reverse ? kernel.reverse : kernel.forward;
    QByteArray output;
    for (;;) {
        output.resize(2 * input.size() + 4);
        const engine::Utf8ScanResult r =
            scan(std::string_view(input.constData(), std::size_t(input.size())), atEnd, output.data());
        sink.Write(QByteArrayView(output.constData(), qsizetype(r.written)));
        input.remove(0, qsizetype(r.consumed));
        offset += qint64(r.consumed);
        if (r.invalid) {
            const auto valid = utf::ValidUtf8Prefix(std::string_view(input.constData(), std::size_t(input.size())));
            throw UndecodableError(reader.name, offset + qint64(valid.valid), "UTF-8");
        }
        if (atEnd) return;
        const qsizetype held = input.size();
        input.resize(held + pieceSize);
        const qsizetype n = reader.Read(input.data() + held, pieceSize);
        input.resize(held + n);
        atEnd = n == 0;
    }
}

void LeaveAt(int fd, qint64 offset) { ::lseek(fd, off_t(offset), SEEK_SET); }

}  // namespace

SameAsOutputError::SameAsOutputError(QString file)
    : std::runtime_error(file.toStdString() + ": input file is output file"), file_(std::move(file)) {}

files::Error ReadError(const QString& name, int errorNumber) {
    return files::Error(files::Access::Read, name, files::Cause::System, errorNumber);
}

charset::Error UndecodableError(const QString& name, qint64 offset, const QByteArray& charset) {
    return charset::Error(name, charset::Cause::Undecodable,
                           {.byteOffset = offset, .charset = charset});
}

Output OpenOutput(QByteArray charset, Sink& sink, const QString& shown) {
    try {
        return Output(std::move(charset), sink);
    } catch (const std::system_error& e) {
        throw OutputError(files::Error(files::Access::Write, shown, files::Cause::System, e.code().value()));
    }
}

void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& charset, Sink& sink,
                     const StreamOptions& options) {
    Output output = OpenOutput(charset, sink, name);
    try {
        TranslateStream(fd, name, reverse, charset, output, options);
    } catch (const OutputError&) {
        throw;
    } catch (...) {
        // The input failed: the output still ends as a text ends.
        output.Finish();
        throw;
    }
    output.Finish();
}

namespace {

// A regular file of several pieces, from just after its mark on, on as many threads as
// pay; false, having read nothing more, for a file too short or a machine of one core.
bool TranslateFileOnThreads(Reader& reader, bool reverse, qint64 markLength, const engine::ScanKernel& kernel,
                            Sink& sink, const StreamOptions& options) {
    const int threads =
        options.threads > 0 ? options.threads : UsableThreads(options.pipeOutput ? kFileThreadsToPipe : kFileThreads);
    const qsizetype piece = options.parallelPieceSize >= 0 ? options.parallelPieceSize
                                                           : std::min(kLargestFilePiece, kFilePieces / threads);
    // The text starts after the mark, where the descriptor stood before the head was
    // read, as cat reads on from there: an earlier reader may have taken part of the file.
    const qint64 textStart = reader.start + markLength;
    struct stat info {};
    if (piece <= 0 || threads < 2 || ::fstat(reader.fd, &info) != 0 ||
        qint64(info.st_size) - textStart < 4 * qint64(piece))
        return false;
    ParallelProgress progress;
    progress.origin = reader.start;
    progress.reached = textStart;
    try {
        TranslateInParallel(reader.fd, reader.name, reverse, kernel, piece, threads, sink, progress, options.system);
    } catch (...) {
        LeaveAt(reader.fd, progress.reached);
        throw;
    }
    // Left at the end of what was read, as a sequential read would leave it.
    LeaveAt(reader.fd, progress.reached);
    if (!progress.finished)
        TranslateUtf8(reader, reverse, QByteArray(), progress.reached - progress.origin, false, sink,
                      options.pieceSize, kernel);
    return true;
}

void Translate(Reader& reader, bool reverse, const QByteArray& inputCharset, Output& output,
               const StreamOptions& options) {
    const int fd = reader.fd;
    const QString& name = reader.name;
    Sink& sink = output.sink();
    const qsizetype pieceSize = options.pieceSize;
    // Enough of the start to know the mark, and no more: a terminal sends a line at a time.
    QByteArray head;
    bool atEnd = false;
    while (!charset::TextStartDecided(head) && !atEnd) {
        const qsizetype held = head.size();
        head.resize(held + pieceSize);
        const qsizetype n = reader.Read(head.data() + held, pieceSize);
        head.resize(held + n);
        atEnd = n == 0;
    }
    const charset::TextStart mark = charset::DetectTextStart(head, inputCharset);
    const bool utf8Input = mark.encoding == charset::Encoding::Utf8 ||
                           (mark.encoding == charset::Encoding::Locale && charset::IsUtf8(mark.charset));
    const engine::ScanKernel& kernel = options.kernel ? *options.kernel : engine::ActiveScanKernel();
    reading::KanjiReader* const kana = reverse ? nullptr : options.kana;
    // Readings need the text decoded, whatever its character set.
    if (utf8Input && charset::IsUtf8(output.charset()) && !kana) {
        const QByteArray text = head.sliced(mark.length);
        if (!atEnd && reader.start >= 0 && TranslateFileOnThreads(reader, reverse, mark.length, kernel, sink, options))
            return;
        if (!atEnd && reader.start < 0 && options.parallelPieceSize != 0) {
            const int threads = options.threads > 0 ? options.threads : UsableThreads(kPipeThreads);
            const qsizetype chunk = options.parallelPieceSize > 0 ? options.parallelPieceSize : kPipeChunk;
            const auto read = [&reader](char* buffer, qsizetype size) { return reader.Read(buffer, size); };
            if (TranslateReadAhead(fd, read, name, reverse, kernel, text, mark.length, chunk, threads, sink,
                                   options.system))
                return;
        }
        return TranslateUtf8(reader, reverse, text, mark.length, atEnd, sink, pieceSize, kernel);
    }

    charset::StreamDecoder decoder(mark.charset, mark.encoding, mark.length);
    if (kana && !atEnd) {
        const int threads = options.threads > 0 ? options.threads : UsableThreads(kKanaThreads);
        const auto read = [&reader](char* buffer, qsizetype size) { return reader.Read(buffer, size); };
        if (threads > 1 && TranslateReadingsInParallel(fd, read, pieceSize, decoder,
                                                       QByteArrayView(head).sliced(mark.length), *kana, kernel,
                                                       output, name, threads, options.system))
            return;
    }
    DecodingTranslator translator(std::move(decoder), reverse, kernel, output, name, kana);
    translator.Feed(QByteArrayView(head).sliced(mark.length));
    QByteArray piece(pieceSize, Qt::Uninitialized);
    while (!atEnd) {
        const qsizetype n = reader.Read(piece.data(), pieceSize);
        atEnd = n == 0;
        translator.Feed(QByteArrayView(piece.constData(), n));
    }
    translator.Finish();
}

}  // namespace

void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& inputCharset, Output& output,
                     const StreamOptions& options) {
    // A regular file can be read again for the hint, from where the input began; anything
    // else keeps its start as it is read.
    struct stat info {};
    const off_t start = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : off_t(-1);
    // A pipe read a megabyte at a time keeps its writer from waiting on every 64 KiB.
    if (start < 0) EnlargePipe(fd);
    HeldBytes held;
    Reader reader(fd, name, qint64(start), start < 0 ? &held : nullptr);
    try {
        try {
            Translate(reader, reverse, inputCharset, output, options);
        } catch (const std::system_error& e) {
            // The input's converter could not be opened: the system's failure, for this input.
            throw ReadError(name, e.code().value());
        }
    } catch (const charset::Error& e) {
        if (e.cause() != charset::Cause::Undecodable) throw;
        std::optional<QByteArray> hint;
        try {
            hint = InputCharsetHint(fd, qint64(start), held, e.details().charset);
        } catch (const std::exception&) {
            // Without a hint, the error itself still says what is wrong.
        }
        if (!hint) throw;
        charset::ErrorDetails details = e.details();
        details.hint = *hint;
        throw charset::Error(e.file(), e.cause(), std::move(details));
    }
}

}  // namespace cli
