#include "filter.h"

#include "engine/stream_translator.h"
#include "engine/utf8_scan.h"
#include "textfile/charset.h"
#include "textfile/decode.h"
#include "textfile/error.h"
#include "textfile/messages.h"
#include "textfile/stream_decoder.h"
#include "textfile/stream_encoder.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace cli {

namespace {

std::u16string_view View(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())};
}

QStringView View(const std::u16string& s) { return {s.data(), qsizetype(s.size())}; }

textfile::Error InputError(const QString& name, const QString& reason) {
    return textfile::Error(name + QStringLiteral(": ") + reason);
}

// Up to `size` bytes into `buffer`; 0 at the end of the input.
qsizetype ReadSome(int fd, const QString& name, char* buffer, qsizetype size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, std::size_t(size));
        if (n >= 0) return n;
        if (errno != EINTR) throw InputError(name, textfile::messages::SystemErrorText(errno));
    }
}

// The general way: decode to UTF-16, translate, encode. Serves every character set.
class DecodingTranslator {
public:
    DecodingTranslator(textfile::StreamDecoder decoder, bool reverse, const QByteArray& charset, const QString& name,
                       Sink& sink)
        : decoder_(std::move(decoder)),
          translator_(reverse ? engine::StreamTranslator::Direction::BJ : engine::StreamTranslator::Direction::JB),
          encoder_(charset),
          charset_(charset),
          name_(name),
          sink_(sink) {}

    void Feed(QByteArrayView bytes) {
        decoder_.Feed(bytes, text_);
        pass();
    }

    void Finish() {
        decoder_.Finish(text_);
        pass();
        translator_.Finish(translated_);
        write(encoder_.Encode(View(translated_)));
        write(encoder_.Finish());
    }

private:
    void pass() {
        if (decoder_.invalidUtf8()) throw InputError(name_, textfile::messages::NotUtf8Reason());
        translator_.Feed(View(text_), translated_);
        text_.clear();
        write(encoder_.Encode(View(translated_)));
        translated_.clear();
    }

    void write(const textfile::Encoded& encoded) {
        if (encoded.unencodable) {
            const char32_t c = encoded.unencodable->codePoint;
            throw OutputError(QStringLiteral("%1: U+%2 は %3 で書けません")
                                  .arg(name_, QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'),
                                       QString::fromLatin1(charset_)));
        }
        sink_.Write(encoded.body);
    }

    textfile::StreamDecoder decoder_;
    engine::StreamTranslator translator_;
    textfile::StreamEncoder encoder_;
    QByteArray charset_;
    QString name_;
    Sink& sink_;
    QString text_;
    std::u16string translated_;
};

// UTF-8 in and out, the usual case: translated as bytes, without decoding and encoding
// every character. Bytes that are not valid UTF-8 hand the rest of the input over to the
// general way, which replaces them as any decoder would.
void TranslateUtf8(int fd, const QString& name, bool reverse, bool strict, QByteArray head, Sink& sink,
                   qsizetype pieceSize, const QByteArray& charset) {
    const auto scan = reverse ? engine::detail::ScanBJUtf8 : engine::detail::ScanJBUtf8;
    QByteArray input = std::move(head);
    QByteArray output;
    for (bool atEnd = false; !atEnd;) {
        const qsizetype held = input.size();
        input.resize(held + pieceSize);
        const qsizetype n = ReadSome(fd, name, input.data() + held, pieceSize);
        input.resize(held + n);
        atEnd = n == 0;
        output.resize(2 * input.size() + 4);
        const engine::detail::Utf8ScanResult r =
            scan(std::string_view(input.constData(), std::size_t(input.size())), atEnd, output.data());
        sink.Write(QByteArrayView(output.constData(), qsizetype(r.written)));
        input.remove(0, qsizetype(r.consumed));
        if (!r.invalid) continue;
        if (strict) throw InputError(name, textfile::messages::NotUtf8Reason());
        DecodingTranslator rest(textfile::StreamDecoder(charset, textfile::Encoding::Locale), reverse, charset, name,
                                sink);
        rest.Feed(input);
        QByteArray piece(pieceSize, Qt::Uninitialized);
        for (qsizetype m; !atEnd && (m = ReadSome(fd, name, piece.data(), pieceSize)) > 0;)
            rest.Feed(QByteArrayView(piece.constData(), m));
        rest.Finish();
        return;
    }
}

}  // namespace

void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& charset, Sink& sink,
                     qsizetype pieceSize) {
    // Enough of the start to see the mark, if there is one.
    QByteArray head;
    QByteArray piece(pieceSize, Qt::Uninitialized);
    bool atEnd = false;
    while (head.size() < 3 && !atEnd) {
        const qsizetype n = ReadSome(fd, name, piece.data(), pieceSize);
        head.append(piece.constData(), n);
        atEnd = n == 0;
    }
    const textfile::Mark mark = textfile::DetectMark(head);
    const bool utf8Input = mark.encoding == textfile::Encoding::Utf8 ||
                           (mark.encoding == textfile::Encoding::Locale && textfile::IsUtf8(charset));
    if (utf8Input && textfile::IsUtf8(charset)) {
        return TranslateUtf8(fd, name, reverse, mark.encoding == textfile::Encoding::Utf8, head.sliced(mark.length),
                             sink, pieceSize, charset);
    }
    DecodingTranslator translator(textfile::StreamDecoder(charset), reverse, charset, name, sink);
    translator.Feed(head);
    while (!atEnd) {
        const qsizetype n = ReadSome(fd, name, piece.data(), pieceSize);
        atEnd = n == 0;
        translator.Feed(QByteArrayView(piece.constData(), n));
    }
    translator.Finish();
}

}  // namespace cli
