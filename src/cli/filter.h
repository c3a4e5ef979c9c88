#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "textfile/error.h"

namespace cli {

// A failure of the output, after which nothing more can be written.
class OutputError : public textfile::Error {
public:
    using textfile::Error::Error;
};

// Where the translated bytes go. Write throws OutputError on failure.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(QByteArrayView bytes) = 0;
};

// Reads `fd` to its end as one text, and writes its translation to `sink` in the locale's
// character set, piece by piece, in memory that does not grow with the input. After each
// read it writes all that the input so far decides, so that a line typed at a terminal
// comes back at once. `name` is how failures name the input. Throws textfile::Error for
// the input (file() is `name`), among them a byte sequence that is not valid in the
// input's character set, named by its offset; OutputError for the output.
// `pieceSize` is how much is read at a time.
void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& charset, Sink& sink,
                     qsizetype pieceSize = 64 * 1024);

// The failure of an input, worded "NAME: reason".
textfile::Error InputError(const QString& name, const QString& reason);

}  // namespace cli
