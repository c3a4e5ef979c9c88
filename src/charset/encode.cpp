#include "charset/encode.h"
#include "utf8_encode.h"

#include "charset/locale_charset.h"
#include "iconv_converters.h"
#include "utf/code_points.h"

#include <QStringEncoder>

namespace charset {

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
    const auto bad = qsizetype(utf::FirstUnpairedSurrogate(utf::View(text)));
    result.body = QStringEncoder(QStringConverter::Utf8, kFlags).encode(text.first(bad));
    result.unencodable = Unencodable{bad, text[bad].unicode()};
    return result;
}

Encoded EncodeText(QStringView text, QByteArrayView charsetView) {
    if (IsUtf8(charsetView)) return EncodeUtf8Text(text);
    Encoded result;
    IconvEncoder encoder(charsetView.toByteArray());
    const IconvEncoder::Result r = encoder.Encode(text, result.body);
    if (!r.done) result.unencodable = Unencodable{r.consumed, utf::CodePointAt(utf::View(text), std::size_t(r.consumed))};
    // What comes before a refused character is a whole text too.
    encoder.Finish(result.body);
    return result;
}

}  // namespace charset
