// Arbitrary bytes, read in arbitrary pieces, through every scan path this CPU has, as
// UTF-8 and through the decoding path of a Shift_JIS locale (the UTF-16 scans): each must
// give what the scalar scan gives for the whole input read at once, byte for byte, and fail at the same byte
// with the same bytes written before. What comes before an invalid byte must be the
// translation of the input cut there, as if it ended before that byte. The first input
// byte chooses the direction and the size of the reads; the second thread's path, cut into
// pieces of a few bytes so that small inputs take it, must give the same.
#include "filter.h"
#include "engine/scan_kernels.h"

#include "combining_marks.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class Collect : public cli::Sink {
public:
    void Write(QByteArrayView bytes) override { bytes_.append(bytes); }
    QByteArray bytes_;
};

// A failure as its data, whatever the words for it.
struct Failure {
    enum class Kind { None, File, Charset } kind = Kind::None;
    int cause = 0;
    int errorNumber = 0;
    qint64 byteOffset = 0;
    QByteArray charset;
    QByteArray hint;
    bool operator==(const Failure&) const = default;
};

struct Outcome {
    QByteArray out;
    Failure error;
};

Outcome Run(int fd, bool reverse, qsizetype pieceSize, const engine::ScanKernel& kernel,
            const QByteArray& charset = "UTF-8", qsizetype parallelPieceSize = 0) {
    ::lseek(fd, 0, SEEK_SET);
    Collect sink;
    Outcome outcome;
    try {
        cli::StreamOptions options{pieceSize, &kernel};
        options.parallelPieceSize = parallelPieceSize;
        cli::TranslateStream(fd, QStringLiteral("input"), reverse, charset, sink, options);
    } catch (const files::Error& e) {
        outcome.error = {Failure::Kind::File, int(e.cause()), e.errorNumber(), 0, {}, {}};
    } catch (const charset::Error& e) {
        outcome.error = {Failure::Kind::Charset, int(e.cause()), 0, e.details().byteOffset, e.details().charset,
                         e.details().hint};
    }
    outcome.out = sink.bytes_;
    return outcome;
}

int MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size)) std::abort();
    return fd;
}

// The output before an error at byte N equals the translation of the first N bytes.
void CheckCutAtError(const Outcome& outcome, const std::uint8_t* data, bool reverse,
                     const engine::ScanKernel& kernel, const QByteArray& charset) {
    if (outcome.error.kind != Failure::Kind::Charset || outcome.error.cause != int(charset::Cause::Undecodable)) return;
    const qint64 offset = outcome.error.byteOffset;
    const int fd = MemoryFile(data, std::size_t(offset));
    const Outcome cut = Run(fd, reverse, offset + 1, kernel, charset);
    ::close(fd);
    if (cut.out != outcome.out || cut.error.kind != Failure::Kind::None) {
        std::fprintf(stderr, "%s: the output before the error at %lld is not the translation of the text before it\n",
                     charset.constData(), static_cast<long long>(offset));
        std::abort();
    }
}

QString Translated16(const engine::ScanKernel& kernel, bool reverse, const QString& text) {
    const std::u16string_view in(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    std::u16string out(2 * in.size(), u'\0');
    const auto r = (reverse ? kernel.reverse16 : kernel.forward16)(in, true, out.data());
    return QString::fromUtf16(out.data(), qsizetype(r.written));
}

QString Translated8(const engine::ScanKernel& kernel, bool reverse, const QString& text) {
    const QByteArray in = text.toUtf8();
    std::string out(2 * std::size_t(in.size()) + 4, '\0');
    const auto r = (reverse ? kernel.reverse : kernel.forward)(std::string_view(in.constData(), std::size_t(in.size())),
                                                               true, out.data());
    return QString::fromUtf8(out.data(), qsizetype(r.written));
}

// Where canonical equivalence and the engine's syllables part: a character with a
// combining class that is not a Mn mark (canonical order moves marks past it), or more
// marks in a row than a syllable holds (text that is not stream-safe).
bool SyllablesAsNormalized(const QString& decomposed) {
    unsigned run = 0;
    for (const char32_t c : decomposed.toUcs4()) {
        const bool mark = engine::marks::IsMark(c);
        if (!mark && QChar::combiningClass(c) != 0) return false;
        run = mark ? run + 1 : 0;
        if (run > engine::marks::kMaxMarks) return false;
    }
    return true;
}

void CheckCanonicalEquivalence(const std::uint8_t* data, std::size_t size, bool reverse) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    if (!SyllablesAsNormalized(decomposed)) return;
    const QString composed = text.normalized(QString::NormalizationForm_C);
    for (const engine::ScanKernel& kernel : engine::AvailableScanKernels()) {
        const QString expected = Translated16(kernel, reverse, composed);
        const bool same16 = Translated16(kernel, reverse, decomposed).normalized(QString::NormalizationForm_C) == expected;
        const bool same8 = Translated8(kernel, reverse, decomposed).normalized(QString::NormalizationForm_C) == expected &&
                           Translated8(kernel, reverse, composed) == expected;
        if (!same16 || !same8) {
            std::fprintf(stderr, "%.*s, %s, %s: the decomposed text translates otherwise than the composed one\n",
                         int(kernel.name.size()), kernel.name.data(), same16 ? "UTF-8" : "UTF-16",
                         reverse ? "reverse" : "forward");
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool reverse = data[0] & 1;
    const qsizetype pieceSize = (data[0] >> 1) + 1;
    const int fd = MemoryFile(data + 1, size - 1);

    const auto kernels = engine::AvailableScanKernels();
    const Outcome reference = Run(fd, reverse, qsizetype(size) + 1, kernels.front());
    CheckCutAtError(reference, data + 1, reverse, kernels.front(), "UTF-8");
    for (const engine::ScanKernel& kernel : kernels) {
        for (qsizetype piece : {pieceSize, qsizetype(size) + 1}) {
            const Outcome got = Run(fd, reverse, piece, kernel);
            if (got.out != reference.out || got.error != reference.error) {
                std::fprintf(stderr, "%.*s, pieces of %lld, %s: differs from the scalar scan of the whole input\n",
                             int(kernel.name.size()), kernel.name.data(), static_cast<long long>(piece),
                             reverse ? "reverse" : "forward");
                std::abort();
            }
        }
    }
    for (const engine::ScanKernel& kernel : kernels) {
        const qsizetype parallelPiece = (data[0] >> 4) + 4;
        const Outcome got = Run(fd, reverse, pieceSize, kernel, "UTF-8", parallelPiece);
        if (got.out != reference.out || got.error != reference.error) {
            std::fprintf(stderr, "%.*s, two threads, pieces of %lld: differs from the scalar scan of the whole input\n",
                         int(kernel.name.size()), kernel.name.data(), static_cast<long long>(parallelPiece));
            std::abort();
        }
    }
    const Outcome whole = Run(fd, reverse, qsizetype(size) + 1, kernels.front(), "Shift_JIS");
    CheckCutAtError(whole, data + 1, reverse, kernels.front(), "Shift_JIS");
    for (const engine::ScanKernel& kernel : kernels) {
        const Outcome pieces = Run(fd, reverse, pieceSize, kernel, "Shift_JIS");
        if (pieces.out != whole.out || pieces.error != whole.error) {
            std::fprintf(stderr, "%.*s, Shift_JIS, pieces of %lld: differs from the scalar scan of the whole input\n",
                         int(kernel.name.size()), kernel.name.data(), static_cast<long long>(pieceSize));
            std::abort();
        }
    }
    ::close(fd);
    CheckCanonicalEquivalence(data + 1, size - 1, reverse);
    return 0;
}
