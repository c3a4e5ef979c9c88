#pragma once

#include "encode.h"

#include <QString>

namespace textfile {

// Encodes a text that arrives in pieces, by the rules of EncodeText, without a mark.
// Unencodable positions count from the start of the whole text.
class StreamEncoder {
public:
    explicit StreamEncoder(QByteArray charset);

    // A high surrogate at the end of `piece` waits for the low one that may follow.
    Encoded Encode(QStringView piece);
    Encoded Finish();

private:
    QByteArray charset_;
    QString held_;
    qsizetype offset_ = 0;
};

}  // namespace textfile
