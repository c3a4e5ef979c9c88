#include "charset/system_text.h"

#include "charset/decode.h"
#include "charset/encode.h"
#include "charset/locale_charset.h"

#include <cstring>
#include <system_error>

namespace charset {

namespace {

// The text in `charset` for a message, where a character the charset cannot hold is
// shown as "?" rather than lose the whole line.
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

}  // namespace

QString SystemErrorText(int errorNumber) {
    char buffer[512];
    // GNU strerror_r: the text may or may not be in the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    QString result;
    try {
        result = DecodeReplacing(QByteArrayView(text), LocaleCharset());
    } catch (const std::system_error&) {
        // No converter to be had (no descriptor left, most likely): the reason still shows.
        result = QString::fromLocal8Bit(text);
    }
    while (!result.isEmpty() && (result.back() <= QLatin1Char(' ') || result.back() == QLatin1Char('.') ||
                                 result.back().isSpace() || result.back().category() == QChar::Other_Control))
        result.chop(1);
    return result;
}

QByteArray ForTerminal(QStringView text) {
    try {
        return EncodeReplacing(text, LocaleCharset());
    } catch (const std::system_error&) {
        // No converter to be had (no descriptor left): the words still go out, in UTF-8.
        return text.toUtf8();
    }
}

}  // namespace charset
