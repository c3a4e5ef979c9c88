/*
 * Encodes text piece by piece, keeping in held_ a high surrogate that ends a piece and in iconv_
 * the shift state between pieces. Encode() and Finish() share encode(), which turns positions in a
 * piece into positions in the whole text.
 */
#include "stream_encoder.h"

#include "charset.h"
#include "iconv_codec.h"

namespace textfile {

StreamEncoder::StreamEncoder(QByteArray charset) : charset_(std::move(charset)) {
    if (!IsUtf8(charset_)) iconv_ = std::make_unique<IconvEncoder>(charset_);
}

// Defaulted here, where IconvEncoder is a complete type, as its unique_ptr needs.
StreamEncoder::StreamEncoder(StreamEncoder&&) noexcept = default;
StreamEncoder::~StreamEncoder() = default;

Encoded StreamEncoder::Encode(QStringView piece) {
    QString joined;
    if (!held_.isEmpty()) {
        joined = held_;
        joined.append(piece);
        piece = joined;
        held_.clear();
    }
    if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
        held_ = piece.last(1).toString();
        piece.chop(1);
    }
    return encode(piece, false);
}

Encoded StreamEncoder::Finish() {
    const QString rest = std::exchange(held_, {});
    return encode(rest, true);
}

Encoded StreamEncoder::encode(QStringView piece, bool last) {
    Encoded encoded;
    if (!iconv_) {
        // UTF-8 has no state: each piece on its own.
        encoded = EncodeText(piece, charset_);
    } else {
        const IconvEncoder::Result r = iconv_->Encode(piece, encoded.body);
        if (!r.done) encoded.unencodable = Unencodable{r.consumed, CodePointAt(piece, r.consumed)};
        // The bytes before a refused character end as a whole text would.
        if (last || encoded.unencodable) iconv_->Finish(encoded.body);
    }
    // offset_ still counts the earlier pieces alone: after a first piece of 5 units, index 2
    // becomes 7. A held surrogate is counted with the piece it is encoded in.
    if (encoded.unencodable) encoded.unencodable->index += offset_;
    offset_ += piece.size();
    return encoded;
}

}  // namespace textfile
