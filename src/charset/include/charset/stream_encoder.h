#pragma once

#include "charset/encode.h"

#include <QString>

#include <memory>

namespace charset {

class IconvEncoder;

// Encodes texts that arrive in pieces, by the rules of EncodeText, without a mark: the
// bytes of all pieces together are those of the whole. One encoder can take several texts
// in turn, as one output: the charset's state (a shift, the mark iconv's UTF-16 writes
// first) carries on from one text to the next, and returns to the initial state at Finish.
// Unencodable positions count from the start of the current text.
class StreamEncoder {
public:
    explicit StreamEncoder(QByteArray charset);
    StreamEncoder(StreamEncoder&&) noexcept;
    ~StreamEncoder();

    // A new text begins: positions count from here, and what a text that failed left
    // held is dropped.
    void StartText();
    // A high surrogate at the end of `piece` waits for the low one that may follow. After
    // a character that cannot be written, the rest of the piece is dropped.
    Encoded Encode(QStringView piece);
    // The current text ends: a high surrogate still held is unencodable.
    Encoded EndText();
    // Ends the last text, and the output in the initial state of a charset with states.
    Encoded Finish();

private:
    Encoded encode(QStringView piece);

    QByteArray charset_;
    std::unique_ptr<IconvEncoder> iconv_;  // for every charset but UTF-8; keeps its state
    QString held_;
    qsizetype offset_ = 0;
};

}  // namespace charset
