/*
 * Encodes the whole text before the file is touched, so a character that cannot be encoded throws,
 * with its line and column, while nothing has been written. The mark is written before the body,
 * and Commit comes last, after both.
 */
#include "save.h"

#include "atomic_file.h"
#include "charset.h"
#include "encode.h"
#include "error.h"

namespace textfile {

void SaveTextFile(const QString& path, const QString& text) { SaveTextFile(path, text, LocaleCharset()); }

void SaveTextFile(const QString& path, const QString& text, QByteArrayView charset) {
    const Encoded encoded = EncodeForSave(text, charset);
    if (encoded.unencodable) {
        const TextPosition position = PositionOf(text, encoded.unencodable->index);
        throw Error(Access::Write, path, Cause::Unencodable,
                    {.charset = charset.toByteArray(),
                     .character = encoded.unencodable->codePoint,
                     .line = position.line,
                     .column = position.column});
    }
    AtomicFile file(path);
    file.Write(encoded.mark);
    file.Write(encoded.body);
    file.Commit();
}

}  // namespace textfile
