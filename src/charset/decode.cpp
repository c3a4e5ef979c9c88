#include "charset/decode.h"

#include "iconv_converters.h"
#include "strict_decode.h"

#include "charset/locale_charset.h"
#include "charset/stream_decoder.h"
#include "utf/code_points.h"

#include <QStringDecoder>

namespace charset {

namespace {

// Stateless: a sequence cut off at the end is an error (or a replacement), not dropped.
// Only the mark we took off is a mark; a U+FEFF after it is the text's own.
constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// The unit a whole text is decoded in, so that an invalid byte stops the work early.
constexpr qsizetype kDecodePiece = 1024 * 1024;

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// In pieces, each ending before a lead byte so that it decodes on its own: an invalid
// byte stops the work there, and the text is written once, into its final place.
bool DecodeUtf8Strictly(QByteArrayView bytes, QString& text) {
    text.resize(bytes.size());  // never more UTF-16 units than UTF-8 bytes
    QStringDecoder decoder(QStringConverter::Utf8, kFlags);
    QChar* out = text.data();
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = std::min(at + kDecodePiece, bytes.size());
        for (int k = 0; k < 3 && end < bytes.size() && end > at + 1 && IsContinuation(bytes[end]); ++k) --end;
        out = decoder.appendToBuffer(out, bytes.sliced(at, end - at));
        if (decoder.hasError()) return false;
        at = end;
    }
    text.truncate(out - text.constData());
    return true;
}

}  // namespace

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

StrictDecode DecodeAsFarAsValid(QByteArrayView bytes, const QByteArray& charset, Keep keep) {
    StrictDecode result{QString(), StrictDecode::End::Whole};
    if (IsUtf8(charset)) {
        const auto sought = [&] {
            const utf::Utf8Prefix prefix = utf::ValidUtf8Prefix(std::string_view(bytes.data(), std::size_t(bytes.size())));
            if (prefix.valid < std::size_t(bytes.size()))
                result.end = prefix.cutAtEnd ? StrictDecode::End::Cut : StrictDecode::End::Invalid;
            return qsizetype(prefix.valid);
        };
        if (keep == Keep::Nothing) {
            sought();
        } else if (!DecodeUtf8Strictly(bytes, result.text)) {
            // Qt's decoder says only that the text is not valid, not where.
            const qsizetype valid = sought();
            if (result.end == StrictDecode::End::Cut) DecodeUtf8Strictly(bytes.first(valid), result.text);
        }
        return result;
    }
    // Room for one unit a byte, which nearly every charset needs at most: the converter
    // then fills the text in place, piece after piece.
    if (keep == Keep::Text) result.text.reserve(bytes.size() + 16);
    StreamDecoder decoder(charset, Encoding::Locale, 0);
    for (qsizetype at = 0; at < bytes.size(); at += kDecodePiece) {
        decoder.Feed(bytes.sliced(at, std::min(kDecodePiece, bytes.size() - at)), result.text);
        if (decoder.error()) return {QString(), StrictDecode::End::Invalid};
        if (keep == Keep::Nothing) result.text.truncate(0);
    }
    // Only what the end leaves incomplete fails here: anything else failed on its piece.
    decoder.Finish(result.text);
    if (decoder.error()) result.end = StrictDecode::End::Cut;
    if (keep == Keep::Nothing) result.text = QString();
    return result;
}

std::optional<QString> DecodeStrictly(QByteArrayView bytes, const QByteArray& charset) {
    StrictDecode decoded = DecodeAsFarAsValid(bytes, charset);
    if (decoded.end != StrictDecode::End::Whole) return std::nullopt;
    return std::move(decoded.text);
}

QString DecodeReplacing(QByteArrayView bytes, const QByteArray& charset) {
    if (IsUtf8(charset)) return QStringDecoder(QStringConverter::Utf8, kFlags).decode(bytes);
    IconvDecoder decoder(charset);
    QString text;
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

}  // namespace charset
