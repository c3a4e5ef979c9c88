#include "decode.h"

#include <QStringDecoder>

namespace textfile {

Mark DetectMark(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return {Encoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE")) return {Encoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF")) return {Encoding::Utf16BE, 2};
    return {Encoding::Locale, 0};
}

bool MarkDecided(QByteArrayView head) {
    if (head.size() >= 3) return true;
    for (QByteArrayView mark : {QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("\xFF\xFE"), QByteArrayView("\xFE\xFF")})
        if (mark.size() > head.size() && mark.startsWith(head)) return false;
    return true;
}

Decoded DecodeText(QByteArrayView bytes, QByteArrayView localeCharset) {
    const Mark mark = DetectMark(bytes);
    QByteArrayView body = bytes.sliced(mark.length);
    // Stateless: a sequence cut off at the end is an error (or a replacement), not dropped.
    // Only the mark we took off is a mark; a U+FEFF after it is the text's own.
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    switch (mark.encoding) {
    case Encoding::Utf8: {
        QStringDecoder decoder(QStringConverter::Utf8, flags);
        QString text = decoder.decode(body);
        if (decoder.hasError()) return {QString(), true};
        return {std::move(text)};
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        body.truncate(body.size() & ~qsizetype(1));
        QStringDecoder decoder(mark.encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               flags);
        return {decoder.decode(body)};
    }
    case Encoding::Locale:
        break;
    }
    QStringDecoder decoder(localeCharset.toByteArray().constData(), flags);
    return {decoder.decode(body)};
}

}  // namespace textfile
