#include "charset/text_file.h"

#include "iconv_converters.h"
#include "legacy_charset.h"
#include "strict_decode.h"

#include "charset/encode.h"
#include "charset/locale_charset.h"
#include "utf/code_points.h"
#include "utf/text_position.h"

#include <QStringDecoder>

#include <algorithm>

namespace charset {

namespace {

// Stateless: a sequence cut off at the end is an error (or a replacement), not dropped.
// Only the mark we took off is a mark; a U+FEFF after it is the text's own.
constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool BeyondAscii(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
}

// All but a character the end cuts off: still the charset's, with one U+FFFD for it.
FileReading CutShort(StrictDecode decoded, const QByteArray& charset) {
    decoded.text.append(QChar(QChar::ReplacementCharacter));
    return {std::move(decoded.text), charset, true, std::nullopt};
}

}  // namespace

bool SameCharset(QByteArrayView a, QByteArrayView b) {
    return NormalizedCharsetName(a) == NormalizedCharsetName(b) || (IsUtf8(a) && IsUtf8(b));
}

FileReading ReadTextFile(QByteArrayView bytes, const QByteArray& localeCharset, Keep keep) {
    const Mark mark = DetectMark(bytes);
    QByteArrayView body = bytes.sliced(mark.length);
    const QByteArray utf8("UTF-8");
    switch (mark.encoding) {
    case Encoding::Utf8: {
        StrictDecode decoded = DecodeAsFarAsValid(body, utf8, keep);
        if (decoded.end != StrictDecode::End::Whole)
            return {QString(), utf8, false, Failure{Cause::InvalidAfterMark, {.charset = utf8}}};
        return {std::move(decoded.text), utf8, false, std::nullopt};
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool little = mark.encoding == Encoding::Utf16LE;
        body.truncate(body.size() & ~qsizetype(1));
        QString text;
        if (keep == Keep::Text)
            text = QStringDecoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, kFlags).decode(body);
        return {std::move(text), little ? "UTF-16LE" : "UTF-16BE", false, std::nullopt};
    }
    case Encoding::Locale:
        break;
    }
    // A file from another system: Windows or an older Unix one, most likely. ISO-2022-JP
    // first, as it is 7-bit and so valid in UTF-8 and in most other locales.
    const bool escapes = HasJisEscape(body);
    if (escapes)
        if (std::optional<LegacyText> legacy = DecodeJapaneseLegacy(body, keep))
            return {std::move(legacy->text), legacy->charset, false, std::nullopt};
    // UTF-8 is the commonest foreign file under a legacy locale, and valid UTF-8 beyond
    // ASCII is UTF-8 by design: a single-byte locale would read it as anything.
    // Cut off inside its last character, it is UTF-8 still, when what comes before is
    // (a Latin-1 "café" is not UTF-8 cut after "caf").
    if (!IsUtf8(localeCharset)) {
        const utf::Utf8Prefix prefix = utf::ValidUtf8Prefix(std::string_view(body.data(), std::size_t(body.size())));
        const bool whole = prefix.valid == std::size_t(body.size());
        if ((whole || prefix.cutAtEnd) && BeyondAscii(body.first(qsizetype(prefix.valid)))) {
            StrictDecode decoded = DecodeAsFarAsValid(body, utf8, keep);
            if (whole) return {std::move(decoded.text), utf8, false, std::nullopt};
            return CutShort(std::move(decoded), utf8);
        }
    }
    StrictDecode local = DecodeAsFarAsValid(body, localeCharset, keep);
    if (local.end == StrictDecode::End::Whole) return {std::move(local.text), localeCharset, false, std::nullopt};
    // A file cut short (a download, a copy that stopped) is still the locale's.
    if (local.end == StrictDecode::End::Cut) return CutShort(std::move(local), localeCharset);
    local.text = QString();
    if (!escapes)
        if (std::optional<LegacyText> legacy = DecodeJapaneseLegacy(body, keep))
            return {std::move(legacy->text), legacy->charset, false, std::nullopt};
    return {keep == Keep::Text ? DecodeReplacing(body, localeCharset) : QString(), localeCharset, true, std::nullopt};
}

std::optional<QByteArray> CharsetHint(QByteArrayView bytes, bool whole, const QByteArray& failed,
                                      const QByteArray& localeCharset) {
    if (!whole) {
        // The start of a pipe may end inside a character that the rest completed.
        qsizetype cut = bytes.size();
        while (cut > 0 && static_cast<unsigned char>(bytes[cut - 1]) > 0x20) --cut;
        if (cut > 0) bytes.truncate(cut);
    }
    const FileReading reading = ReadTextFile(bytes, localeCharset, Keep::Nothing);
    if (reading.failure || reading.replaced || SameCharset(reading.charset, failed)) return std::nullopt;
    // Bytes that read as ASCII alone name no charset (a cut escape sequence, say).
    if (!BeyondAscii(bytes) && reading.charset != "ISO-2022-JP") return std::nullopt;
    return reading.charset;
}

SaveFormat SaveFormatFor(const QByteArray& localeCharset) { return {localeCharset, IsUtf8(localeCharset)}; }

SavedText EncodeForSave(QStringView text, const SaveFormat& format) {
    Encoded encoded = EncodeText(text, format.charset);
    SavedText saved{{}, std::move(encoded.body), std::nullopt};
    if (encoded.unencodable) {
        const utf::TextPosition position = utf::PositionOf(utf::View(text), std::size_t(encoded.unencodable->index));
        saved.failure = Failure{Cause::Unencodable,
                                {.charset = format.charset,
                                 .character = encoded.unencodable->codePoint,
                                 .line = position.line,
                                 .column = position.column}};
        saved.body.clear();
    } else if (format.utf8Mark) {
        saved.mark = QByteArray("\xEF\xBB\xBF");
    }
    return saved;
}

}  // namespace charset
