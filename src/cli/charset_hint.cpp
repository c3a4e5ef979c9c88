#include "charset_hint.h"

#include "textfile/charset_detector.h"
#include "textfile/iconv_codec.h"
#include "textfile/stream_decoder.h"
#include "textfile/posix_io.h"

#include <stdexcept>

namespace cli {

namespace {

constexpr qsizetype kPiece = 64 * 1024;
bool DecodesWhole(InputBytes& input, const QByteArray& charset) {
    textfile::StreamDecoder decoder(charset, textfile::Encoding::Locale, 0);
    QString scratch;
    input.Rewind();
    for (QByteArrayView next = input.Next(); !next.isEmpty() && !decoder.error(); next = input.Next()) {
        scratch.truncate(0);
        decoder.Feed(next, scratch);
    }
    // The start of a pipe may end inside a character that the rest completed.
    if (!decoder.error() && input.Whole()) decoder.Finish(scratch);
    return !decoder.error();
}

}  // namespace

FileBytes::FileBytes(int fd, qint64 start) : fd_(fd), start_(start), at_(start) {}

void FileBytes::Rewind() { at_ = start_; }

QByteArrayView FileBytes::Next() {
    buffer_.resize(kPiece);
    const ssize_t n = textfile::posix::PreadAll(fd_, buffer_.data(), std::size_t(kPiece), off_t(at_));
    // A file that cannot be read again gives no hint; the error itself stands.
    if (n < 0) throw std::runtime_error("the input cannot be read again");
    if (n == 0) return {};
    at_ += n;
    return QByteArrayView(buffer_.constData(), qsizetype(n));
}

void HeldBytes::Keep(QByteArrayView bytes) {
    if (overflowed_) return;
    const qsizetype room = kLimit - held_.size();
    held_.append(bytes.first(std::min(room, bytes.size())));
    overflowed_ = bytes.size() > room;
}

QByteArrayView HeldBytes::Next() {
    if (given_) return {};
    given_ = true;
    return held_;
}

std::optional<QByteArray> CharsetHint(InputBytes& input, const QByteArray& charset) {
    textfile::CharsetDetector detector;
    input.Rewind();
    for (qint64 fed = 0; fed < textfile::kDetectorSample;) {
        const QByteArrayView next = input.Next();
        if (next.isEmpty()) break;
        detector.Feed(next);
        fed += next.size();
    }
    const QByteArray detected = detector.Finish();
    if (detected.isEmpty() || detected.compare(charset, Qt::CaseInsensitive) == 0 || !textfile::IconvKnows(detected))
        return std::nullopt;
    if (!DecodesWhole(input, detected)) return std::nullopt;
    return detected;
}

}  // namespace cli
