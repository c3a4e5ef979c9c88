#pragma once

#include "encode.h"

#include <QString>

#include <memory>

namespace textfile {

class IconvEncoder;

// Encodes a text that arrives in pieces, by the rules of EncodeText, without a mark: the
// bytes of all pieces together are those of the whole text. Unencodable positions count
// from the start of the whole text; after one, the encoder is done.
class StreamEncoder {
public:
    explicit StreamEncoder(QByteArray charset);
    StreamEncoder(StreamEncoder&&) noexcept;
    ~StreamEncoder();

    // A high surrogate at the end of `piece` waits for the low one that may follow.
    Encoded Encode(QStringView piece);
    // Ends the text, in the initial shift state of a charset that has states.
    Encoded Finish();

private:
    Encoded encode(QStringView piece, bool last);

    QByteArray charset_;
    std::unique_ptr<IconvEncoder> iconv_;  // for every charset but UTF-8; keeps its state
    QString held_;
    qsizetype offset_ = 0;
};

}  // namespace textfile
