#include "charset_hint.h"

#include "charset/charset_detector.h"
#include "charset/iconv_codec.h"
#include "charset/legacy_charset.h"
#include "charset/locale_charset.h"
#include "charset/stream_decoder.h"
#include "files/posix_io.h"

#include <algorithm>
#include <stdexcept>

namespace cli {

namespace {

constexpr qsizetype kPiece = 64 * 1024;

enum class Reading {
    Whole,         // the input, or as much of it as is at hand, decodes
    ButItsEdges,   // it does once a character cut at its start or its end is left out
    No,
};

// How the input reads in `charset`, and whether it reads as more than ASCII. `edges`:
// a cut UTF-8 character at either end is forgiven (a text taken from the middle of a
// file), and the input starts after the continuation bytes of the first.
Reading Read(InputBytes& input, const QByteArray& charset, bool& beyondAscii, bool edges = false) {
    charset::StreamDecoder decoder(charset, charset::Encoding::Locale, 0);
    QString scratch;
    beyondAscii = false;
    auto look = [&] {
        const auto ascii = [](QChar c) { return c.unicode() <= 0x7F; };
        beyondAscii = beyondAscii || !std::all_of(scratch.cbegin(), scratch.cend(), ascii);
        scratch.truncate(0);
    };
    qint64 fed = 0;
    bool cutStart = false;
    input.Rewind();
    for (QByteArrayView next = input.Next(); !next.isEmpty() && !decoder.error(); next = input.Next()) {
        if (edges && fed == 0) {
            qsizetype skip = 0;
            while (skip < 3 && skip < next.size() && (static_cast<unsigned char>(next[skip]) & 0xC0) == 0x80) ++skip;
            cutStart = skip > 0;
            next = next.sliced(skip);
        }
        fed += next.size();
        decoder.Feed(next, scratch);
        look();
    }
    // The start of a pipe may end inside a character that the rest completed.
    if (!decoder.error() && input.Whole()) decoder.Finish(scratch);
    look();
    if (!decoder.error()) return cutStart ? Reading::ButItsEdges : Reading::Whole;
    return edges && decoder.error()->offset >= fed - 3 ? Reading::ButItsEdges : Reading::No;
}

// Whether all of the input decodes in `charset`, as more than ASCII.
bool HoldsTextIn(InputBytes& input, const QByteArray& charset) {
    bool beyondAscii = false;
    return Read(input, charset, beyondAscii) == Reading::Whole && beyondAscii;
}

// The start of the input that the window's choice is made on: the detector's sample, cut
// after a control character when the input goes on, so that no character of the
// Japanese legacy charsets (whose bytes are all 0x21 or above) is cut in two.
QByteArray Sample(InputBytes& input) {
    QByteArray sample;
    input.Rewind();
    bool more = false;
    for (QByteArrayView next = input.Next(); !next.isEmpty(); next = input.Next()) {
        if (sample.size() + next.size() > charset::kDetectorSample) {
            sample.append(next.first(charset::kDetectorSample - sample.size()));
            more = true;
            break;
        }
        sample.append(next);
    }
    more = more || !input.Whole();
    if (more) {
        qsizetype cut = sample.size();
        while (cut > 0 && static_cast<unsigned char>(sample[cut - 1]) > 0x20) --cut;
        if (cut > 0) sample.truncate(cut);
    }
    return sample;
}

bool SameCharset(const QByteArray& a, const QByteArray& b) {
    return charset::NormalizedCharsetName(a) == charset::NormalizedCharsetName(b) ||
           (charset::IsUtf8(a) && charset::IsUtf8(b));
}

}  // namespace

FileBytes::FileBytes(int fd, qint64 start) : fd_(fd), start_(start), at_(start) {}

void FileBytes::Rewind() { at_ = start_; }

QByteArrayView FileBytes::Next() {
    buffer_.resize(kPiece);
    const ssize_t n = files::posix::PreadAll(fd_, buffer_.data(), std::size_t(kPiece), off_t(at_));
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
    // UTF-8 text is unmistakable: bytes above ASCII are valid UTF-8 only by design. Cut
    // at either end it is still UTF-8, not a legacy file, which it may well decode in.
    const QByteArray utf8("UTF-8");
    bool beyondAscii = false;
    switch (Read(input, utf8, beyondAscii, true)) {
    case Reading::Whole:
        if (beyondAscii && !SameCharset(charset, utf8)) return utf8;
        [[fallthrough]];
    case Reading::ButItsEdges:
        if (beyondAscii) return std::nullopt;
        break;
    case Reading::No:
        break;
    }
    const std::optional<QByteArray> legacy = charset::JapaneseLegacyCharsetOf(Sample(input));
    if (!legacy || SameCharset(*legacy, charset) || !HoldsTextIn(input, *legacy)) return std::nullopt;
    return legacy;
}

}  // namespace cli
