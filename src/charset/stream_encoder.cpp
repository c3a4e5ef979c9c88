/*
 * Encodes a text that comes in pieces, through iconv unless the charset is UTF-8, and gives an
 * unencodable character's index in the whole text. Pieces go through Encode, EndText settles what
 * is held back, and StartText resets the count for another text.
 */
#include "charset/stream_encoder.h"
#include "utf8_encode.h"

#include "charset/locale_charset.h"
#include "iconv_converters.h"
#include "utf/code_points.h"

namespace charset {

StreamEncoder::StreamEncoder(QByteArray charset) : charset_(std::move(charset)) {
    if (!IsUtf8(charset_)) iconv_ = std::make_unique<IconvEncoder>(charset_);
}

StreamEncoder::StreamEncoder(StreamEncoder&&) noexcept = default;
StreamEncoder::~StreamEncoder() = default;

void StreamEncoder::StartText() {
    held_.clear();
    offset_ = 0;
}

Encoded StreamEncoder::Encode(QStringView piece) {
    QString joined;
    if (!held_.isEmpty()) {
        joined = held_;
        joined.append(piece);
        piece = joined;
        held_.clear();
    }
    // A pair cut between pieces (D83D, then DE00 for U+1F600) must reach the encoder whole. The
    // held half is not yet in offset_, so indexes stay right when it heads the next piece.
    if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
        held_ = piece.last(1).toString();
        piece.chop(1);
    }
    return encode(piece);
}

Encoded StreamEncoder::EndText() {
    const QString rest = std::exchange(held_, {});
    return encode(rest);
}

Encoded StreamEncoder::Finish() {
    Encoded encoded = EndText();
    if (iconv_) iconv_->Finish(encoded.body);
    return encoded;
}

Encoded StreamEncoder::encode(QStringView piece) {
    Encoded encoded;
    if (!iconv_) {
        // UTF-8 has no state: each piece on its own.
        encoded = EncodeUtf8Text(piece);
    } else {
        const IconvEncoder::Result r = iconv_->Encode(piece, encoded.body);
        if (!r.done) encoded.unencodable = Unencodable{r.consumed, utf::CodePointAt(utf::View(piece), std::size_t(r.consumed))};
    }
    // Added before offset_ moves on: index 5 in a piece that follows 100 units is reported as 105.
    if (encoded.unencodable) encoded.unencodable->index += offset_;
    offset_ += piece.size();
    return encoded;
}

}  // namespace charset
