#pragma once

// A plain, slow oracle for strict decoding: what the streaming decoder and the filter must
// agree with, however the bytes arrive.

#include "charset/decode.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>
#include <optional>

namespace test_support {

struct StrictDecoded {
    QString text;  // up to the error, if any
    std::optional<qint64> errorOffset;
};

// The whole body at once through the system's converter: it stops at the first sequence
// that is not valid, or that the end cuts off.
inline StrictDecoded IconvDecodeWhole(QByteArrayView body, const QByteArray& charset, qint64 offset) {
    const iconv_t cd = iconv_open("UTF-16LE", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return {QStringLiteral("<no converter>"), -1};
    QByteArray out(4 * body.size() + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(body.data());
    std::size_t inLeft = std::size_t(body.size());
    char* to = out.data();
    std::size_t toLeft = std::size_t(out.size());
    const bool ok = iconv(cd, &in, &inLeft, &to, &toLeft) != std::size_t(-1);
    // As the iconv command ends every input: the letter some converters hold back comes out.
    iconv(cd, nullptr, nullptr, &to, &toLeft);
    iconv_close(cd);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()),
                                            (out.size() - qsizetype(toLeft)) / 2);
    if (ok) return {text, std::nullopt};
    return {text, offset + body.size() - qsizetype(inLeft)};
}

inline StrictDecoded StrictDecodeReference(const QByteArray& bytes, const QByteArray& localeCharset) {
    const charset::Mark mark = charset::DetectMark(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(mark.length);
    if (mark.encoding == charset::Encoding::Utf16LE || mark.encoding == charset::Encoding::Utf16BE) {
        // Qt's decoder, given whole units, passes unpaired surrogates, each of which strictly
        // is an error; the odd last byte is one too.
        QStringDecoder decoder(mark.encoding == charset::Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                                           : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(body.first(body.size() & ~qsizetype(1)));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (text[i].isSurrogate()) return {text.first(i), mark.length + 2 * i};
        }
        if (body.size() % 2 != 0) return {text, bytes.size() - 1};
        return {text, std::nullopt};
    }
    const QByteArray charset = mark.encoding == charset::Encoding::Utf8 ? QByteArray("UTF-8") : localeCharset;
    if (charset != "UTF-8") return IconvDecodeWhole(body, charset, mark.length);
    auto clean = [&](qsizetype length, QString* text = nullptr) {
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QString decoded = decoder.decode(body.first(length));
        if (text) *text = decoded;
        return !decoder.hasError();
    };
    QString text;
    if (clean(body.size(), &text)) return {text, std::nullopt};
    // The first length that no whole character, however long, makes clean again; the text
    // is what comes before it.
    for (qsizetype length = 1; length <= body.size(); ++length) {
        bool ok = false;
        for (qsizetype k = 0; k < 4 && length + k <= body.size() && !ok; ++k) ok = clean(length + k);
        if (!ok) {
            clean(length - 1, &text);
            return {text, mark.length + length - 1};
        }
    }
    return {QString(), mark.length + body.size()};
}

}  // namespace test_support
