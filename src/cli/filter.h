#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "engine/scan_kernels.h"
#include "reading/kanji_reader.h"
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
void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& charset, Sink& sink);

struct StreamOptions {
    qsizetype pieceSize = 64 * 1024;                  // how much is read at a time
    const engine::detail::ScanKernel* kernel = nullptr;  // scan path; nullptr: the active one
    // A regular UTF-8 file of at least four such pieces is translated on two threads;
    // 0: never.
    qsizetype parallelPieceSize = 512 * 1024;
    // Reads the kanji as kana, a line at a time, before a forward translation; nullptr: none.
    reading::KanjiReader* kana = nullptr;
};
void TranslateStream(int fd, const QString& name, bool reverse, const QByteArray& charset, Sink& sink,
                     const StreamOptions& options);

// The failure of an input, worded "NAME: reason".
textfile::Error InputError(const QString& name, const QString& reason);

// The reason for bytes that are not valid in the input's character set.
QString UndecodableReason(qint64 offset, const QByteArray& charset);
// The reason for a character, on the given line of the input (from 1), that the output's
// character set cannot hold.
QString UnencodableReason(char32_t c, qint64 line, const QByteArray& charset);

}  // namespace cli
