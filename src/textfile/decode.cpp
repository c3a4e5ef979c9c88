/*
 * Turns the raw bytes of a text file into a QString. DecodeText takes off the mark, which settles
 * the encoding; without one it goes from strict decoding to ever looser choices. UTF-8 is decoded
 * by Qt and other locale or legacy charsets by iconv, while DecodesWhole only checks bytes and
 * keeps no text.
 */
#include "decode.h"

#include "charset.h"
#include "iconv_codec.h"
#include "legacy_charset.h"
#include "stream_decoder.h"

#include <QStringDecoder>

namespace textfile {

namespace {

// Stateless: a sequence cut off at the end is an error (or a replacement), not dropped.
// Only the mark we took off is a mark; a U+FEFF after it is the text's own.
constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// The unit the converter writes into, so that checking a large file takes little memory.
constexpr qsizetype kCheckPiece = 64 * 1024;

}  // namespace

Mark DetectMark(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return {Encoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE")) return {Encoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF")) return {Encoding::Utf16BE, 2};
    return {Encoding::Locale, 0};
}

bool MarkDecided(QByteArrayView head) {
    if (head.size() >= 3) return true;
    // A head that is a proper prefix of a mark needs more bytes: FF or EF BB gives false, 41 gives
    // true. An empty head is a prefix of each mark, so it gives false too, and a caller at the end
    // of its input must stop asking.
    for (QByteArrayView mark : {QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("\xFF\xFE"), QByteArrayView("\xFE\xFF")})
        if (mark.size() > head.size() && mark.startsWith(head)) return false;
    return true;
}

bool DecodesWhole(QByteArrayView bytes, const QByteArray& charset) {
    StreamDecoder decoder(charset, Encoding::Locale, 0);
    QString scratch;
    // One decoder takes all the pieces in order: 150,000 bytes go in as 65,536, 65,536 and 18,928.
    // The scratch text is emptied before each piece, since only the error state counts, and Finish
    // may still raise an error at the end.
    for (qsizetype at = 0; at < bytes.size() && !decoder.error(); at += kCheckPiece) {
        scratch.truncate(0);
        decoder.Feed(bytes.sliced(at, std::min(kCheckPiece, bytes.size() - at)), scratch);
    }
    if (!decoder.error()) decoder.Finish(scratch);
    return !decoder.error();
}

std::optional<QString> DecodeStrictly(QByteArrayView bytes, const QByteArray& charset) {
    QString text;
    if (IsUtf8(charset)) {
        QStringDecoder decoder(QStringConverter::Utf8, kFlags);
        text = decoder.decode(bytes);
        if (decoder.hasError()) return std::nullopt;
        return text;
    }
    IconvDecoder decoder(charset);
    if (decoder.Decode(bytes, text).status != IconvDecoder::Status::Done) return std::nullopt;
    decoder.Finish(text);
    return text;
}

QString DecodeReplacing(QByteArrayView bytes, const QByteArray& charset) {
    if (IsUtf8(charset)) return QStringDecoder(QStringConverter::Utf8, kFlags).decode(bytes);
    IconvDecoder decoder(charset);
    QString text;
    // Each round decodes up to the next bad byte, puts U+FFFD for it and goes on after it. Where
    // FF is invalid, 41 FF 42 consumes one byte, replaces FF, then decodes 42. Finish comes before
    // the U+FFFD so that whatever it adds stands ahead of it, and the step of one byte keeps the
    // loop moving when nothing was consumed.
    for (qsizetype at = 0; at < bytes.size();) {
        const IconvDecoder::Result r = decoder.Decode(bytes.sliced(at), text);
        at += r.consumed;
        decoder.Finish(text);
        if (r.status == IconvDecoder::Status::Done) break;
        text += QChar(QChar::ReplacementCharacter);
        ++at;
    }
    return text;
}

Decoded DecodeText(QByteArrayView bytes, QByteArrayView localeCharset) {
    const Mark mark = DetectMark(bytes);
    QByteArrayView body = bytes.sliced(mark.length);
    switch (mark.encoding) {
    case Encoding::Utf8: {
        std::optional<QString> text = DecodeStrictly(body, "UTF-8");
        if (!text) return {QString(), true};
        return {std::move(*text)};
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        // Clearing the lowest bit rounds the size down to whole units, 7 to 6. The stateless
        // decoder would otherwise turn the lone byte into a replacement character.
        body.truncate(body.size() & ~qsizetype(1));
        QStringDecoder decoder(mark.encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               kFlags);
        return {decoder.decode(body)};
    }
    case Encoding::Locale:
        break;
    }
    const QByteArray charset = localeCharset.toByteArray();
    if (std::optional<QString> text = DecodeStrictly(body, charset)) return {std::move(*text)};
    // A file from another system: Windows or an older Unix one, most likely.
    if (const std::optional<QByteArray> legacy = JapaneseLegacyCharsetOf(body))
        if (std::optional<QString> text = DecodeStrictly(body, *legacy)) return {std::move(*text)};
    // invalidUtf8 stays false here, so the result does not tell the caller that bytes were
    // replaced.
    return {DecodeReplacing(body, charset)};
}

}  // namespace textfile
