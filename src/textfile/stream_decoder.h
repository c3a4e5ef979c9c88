#pragma once

#include "decode.h"

#include <QByteArray>
#include <QStringDecoder>

#include <optional>

namespace textfile {

// Decodes a text file that arrives in pieces, by the same rules as DecodeText: the output,
// all pieces taken together, is what DecodeText gives for the whole, however it is split.
class StreamDecoder {
public:
    explicit StreamDecoder(QByteArray localeCharset);
    // For bytes whose encoding is already known (a mark, if any, already taken off).
    StreamDecoder(QByteArray localeCharset, Encoding encoding);

    // Appends to `out` the text of everything so far that no later byte can change.
    void Feed(QByteArrayView bytes, QString& out);
    // Ends the file and appends the rest.
    void Finish(QString& out);

    // The file has the UTF-8 mark but is not valid UTF-8.
    bool invalidUtf8() const { return invalidUtf8_; }

private:
    void start(QString& out);
    void use(Encoding encoding);
    void decode(QByteArrayView bytes, bool atEnd, QString& out);

    QByteArray localeCharset_;
    std::optional<Encoding> encoding_;  // known once the mark is
    bool utf8_ = false;        // decoded piecewise with our own cuts, so that a sequence cut
                               // off at the end is caught as in a whole-file decode
    QByteArray held_;          // the first bytes until the mark is known, then an unfinished
                               // UTF-8 sequence
    QStringDecoder decoder_;   // for every other encoding, which keeps its own state
    bool invalidUtf8_ = false;
};

}  // namespace textfile
