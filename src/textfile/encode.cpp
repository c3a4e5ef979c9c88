#include "encode.h"

#include "charset.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace textfile {

namespace {

// Every piece on its own, and a U+FEFF at its start is text like any other: without
// ConvertInitialBom the converters drop it.
constexpr auto kStateless = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// Encoded and decoded again unchanged: the only proof that a character set holds it, since
// a converter may substitute a look-alike without reporting an error.
bool RoundTrips(QStringView text, const QByteArray& charset) {
    QStringEncoder encoder(charset.constData(), kStateless);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return false;
    QStringDecoder decoder(charset.constData(), kStateless);
    const QString back = decoder.decode(bytes);
    return !decoder.hasError() && back == text;
}

Unencodable FirstUnencodable(QStringView text, const QByteArray& charset) {
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        if (!RoundTrips(text.sliced(i, length), charset))
            return {i, pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode())};
        i += length;
    }
    // Each character holds on its own, the whole does not (a stateful charset): blame the start.
    return {0, text.isEmpty() ? 0 : char32_t(text[0].unicode())};
}

}  // namespace

Encoded EncodeText(QStringView text, QByteArrayView charsetView) {
    const QByteArray charset = charsetView.toByteArray();
    Encoded result;
    const bool utf8 = IsUtf8(charset);
    QStringEncoder encoder(charset.constData(), kStateless);
    result.body = encoder.encode(text);
    // UTF-8 holds every character, so only an error (an unpaired surrogate) can spoil it.
    const bool ok = utf8 ? !encoder.hasError() : !encoder.hasError() && RoundTrips(text, charset);
    if (!ok) {
        // What comes before the character, so that a stream writes the same bytes before
        // its error however the text was cut.
        result.unencodable = FirstUnencodable(text, charset);
        result.body = QStringEncoder(charset.constData(), kStateless).encode(text.first(result.unencodable->index));
    }
    return result;
}

Encoded EncodeForSave(QStringView text, QByteArrayView charset) {
    Encoded result = EncodeText(text, charset);
    if (!result.unencodable && IsUtf8(charset)) result.mark = QByteArray("\xEF\xBB\xBF");
    return result;
}

}  // namespace textfile
