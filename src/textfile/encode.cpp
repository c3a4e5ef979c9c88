#include "encode.h"

#include "charset.h"
#include "iconv_codec.h"

#include <QStringEncoder>

namespace textfile {

namespace {

qsizetype FirstUnpairedSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return text.size();
}

}  // namespace

Encoded EncodeUtf8Text(QStringView text) {
    // Every piece on its own, and a U+FEFF at its start is text like any other: without
    // ConvertInitialBom the converter drops it.
    constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QStringEncoder encoder(QStringConverter::Utf8, kFlags);
    Encoded result;
    result.body = encoder.encode(text);
    if (!encoder.hasError()) return result;
    // UTF-8 holds every character: only an unpaired surrogate can spoil it, and is looked
    // for only once the encoder has met one.
    const qsizetype bad = FirstUnpairedSurrogate(text);
    result.body = QStringEncoder(QStringConverter::Utf8, kFlags).encode(text.first(bad));
    result.unencodable = Unencodable{bad, text[bad].unicode()};
    return result;
}

char32_t CodePointAt(QStringView text, qsizetype index) {
    if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[index], text[index + 1]);
    return text[index].unicode();
}

qint64 CountLineBreaks(QStringView text, bool& afterCr) {
    qint64 breaks = 0;
    for (QChar c : text) {
        if (c == u'\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = c == u'\r';
        if (afterCr || c == u'\n') ++breaks;
    }
    return breaks;
}

TextPosition PositionOf(QStringView text, qsizetype index) {
    TextPosition position{1, 1};
    for (qsizetype i = 0; i < index; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            // The LF of a CR LF ends the same line as its CR.
            if (!(text[i] == u'\n' && i > 0 && text[i - 1] == u'\r')) ++position.line;
            position.column = 1;
        } else if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) {
            ++position.column;
        }
    }
    return position;
}

Encoded EncodeText(QStringView text, QByteArrayView charsetView) {
    if (IsUtf8(charsetView)) return EncodeUtf8Text(text);
    Encoded result;
    IconvEncoder encoder(charsetView.toByteArray());
    const IconvEncoder::Result r = encoder.Encode(text, result.body);
    if (!r.done) result.unencodable = Unencodable{r.consumed, CodePointAt(text, r.consumed)};
    // What comes before a refused character is a whole text too.
    encoder.Finish(result.body);
    return result;
}

QByteArray EncodeReplacing(QStringView text, QByteArrayView charset) {
    QByteArray bytes;
    while (true) {
        const Encoded encoded = EncodeText(text, charset);
        bytes += encoded.body;
        if (!encoded.unencodable) return bytes;
        bytes += '?';
        text = text.sliced(encoded.unencodable->index + (encoded.unencodable->codePoint > 0xFFFF ? 2 : 1));
    }
}

Encoded EncodeForSave(QStringView text, QByteArrayView charset) {
    Encoded result = EncodeText(text, charset);
    if (!result.unencodable && IsUtf8(charset)) result.mark = QByteArray("\xEF\xBB\xBF");
    return result;
}

}  // namespace textfile
