#include "stream_encoder.h"

namespace textfile {

StreamEncoder::StreamEncoder(QByteArray charset) : charset_(std::move(charset)) {}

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
    Encoded encoded = EncodeText(piece, charset_);
    if (encoded.unencodable) encoded.unencodable->index += offset_;
    offset_ += piece.size();
    return encoded;
}

Encoded StreamEncoder::Finish() {
    Encoded encoded = EncodeText(held_, charset_);
    if (encoded.unencodable) encoded.unencodable->index += offset_;
    offset_ += held_.size();
    held_.clear();
    return encoded;
}

}  // namespace textfile
