#include "filter.h"

#include "engine/stream_translator.h"
#include "textfile/error.h"
#include "textfile/messages.h"
#include "textfile/stream_decoder.h"
#include "textfile/stream_encoder.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace cli {

namespace {

constexpr qsizetype kPieceSize = 256 * 1024;

std::u16string_view View(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())};
}

QStringView View(const std::u16string& s) { return {s.data(), qsizetype(s.size())}; }

void WriteEncoded(const textfile::Encoded& encoded, const QString& name, const QByteArray& charset, Sink& sink) {
    if (encoded.unencodable) {
        const char32_t c = encoded.unencodable->codePoint;
        throw OutputError(QStringLiteral("%1: U+%2 は %3 で書けません")
                                  .arg(name, QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'),
                                       QString::fromLatin1(charset)));
    }
    sink.Write(encoded.body);
}

}  // namespace

void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& charset, Sink& sink) {
    textfile::StreamDecoder decoder(charset);
    engine::StreamTranslator translator(reverse ? engine::StreamTranslator::Direction::BJ
                                                : engine::StreamTranslator::Direction::JB);
    textfile::StreamEncoder encoder(charset);
    QByteArray bytes(kPieceSize, Qt::Uninitialized);
    QString text;
    std::u16string translated;

    const auto pass = [&] {
        if (decoder.invalidUtf8()) throw textfile::Error(name + QStringLiteral(": ") + textfile::messages::NotUtf8Reason());
        translator.Feed(View(text), translated);
        text.clear();
        WriteEncoded(encoder.Encode(View(translated)), name, charset, sink);
        translated.clear();
    };
    for (;;) {
        const ssize_t n = ::read(fd, bytes.data(), std::size_t(bytes.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw textfile::Error(name + QStringLiteral(": ") + textfile::messages::SystemErrorText(errno));
        }
        if (n == 0) break;
        decoder.Feed(QByteArrayView(bytes.constData(), n), text);
        pass();
    }
    decoder.Finish(text);
    pass();
    translator.Finish(translated);
    WriteEncoded(encoder.Encode(View(translated)), name, charset, sink);
    WriteEncoded(encoder.Finish(), name, charset, sink);
}

}  // namespace cli
