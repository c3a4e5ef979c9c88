#include "text_file_load.h"

#include "line_breaks.h"

#include "charset/decode.h"
#include "charset/error.h"
#include "charset/legacy_charset.h"
#include "charset/locale_charset.h"
#include "files/read_file.h"

#include <QStringDecoder>

#include <optional>

using namespace charset;

namespace {

// Stateless: a sequence cut off at the end is an error (or a replacement), not dropped.
// Only the mark we took off is a mark; a U+FEFF after it is the text's own.
constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

}  // namespace

Decoded DecodeText(QByteArrayView bytes, QByteArrayView localeCharset) {
    const Mark mark = DetectMark(bytes);
    QByteArrayView body = bytes.sliced(mark.length);
    switch (mark.encoding) {
    case Encoding::Utf8: {
        std::optional<QString> text = DecodeStrictly(body, "UTF-8");
        if (!text) return {QString(), true, "UTF-8"};
        return {std::move(*text), false, "UTF-8"};
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool little = mark.encoding == Encoding::Utf16LE;
        body.truncate(body.size() & ~qsizetype(1));
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, kFlags);
        return {decoder.decode(body), false, little ? "UTF-16LE" : "UTF-16BE"};
    }
    case Encoding::Locale:
        break;
    }
    const QByteArray charset = localeCharset.toByteArray();
    // A file from another system: Windows or an older Unix one, most likely. ISO-2022-JP
    // first, as it is 7-bit and so valid in UTF-8 and in most other locales.
    const bool escapes = HasJisEscape(body);
    if (escapes)
        if (std::optional<LegacyText> legacy = DecodeJapaneseLegacy(body)) return {std::move(legacy->text), false, legacy->charset};
    StrictDecode local = DecodeAsFarAsValid(body, charset);
    if (local.end == StrictDecode::End::Whole) return {std::move(local.text), false, charset};
    // A file cut short (a download, a copy that stopped) is still the locale's.
    if (local.end == StrictDecode::End::Cut) {
        local.text.append(QChar(QChar::ReplacementCharacter));
        return {std::move(local.text), false, charset, true};
    }
    local.text = QString();
    if (!escapes)
        if (std::optional<LegacyText> legacy = DecodeJapaneseLegacy(body)) return {std::move(legacy->text), false, legacy->charset};
    return {DecodeReplacing(body, charset), false, charset, true};
}

LoadedText LoadTextFile(const QString& path) { return LoadTextFile(path, LocaleCharset()); }

LoadedText LoadTextFile(const QString& path, QByteArrayView charset) {
    Decoded decoded = DecodeText(files::ReadRegularFile(path), charset);
    if (decoded.invalidUtf8) throw Error(path, Cause::InvalidAfterMark, {.charset = "UTF-8"});
    return {ToCrLf(decoded.text), std::move(decoded.charset), decoded.replaced};
}
