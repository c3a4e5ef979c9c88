#include "save.h"

#include "atomic_file.h"
#include "charset.h"
#include "encode.h"
#include "error.h"
#include "messages.h"

namespace textfile {

void SaveTextFile(const QString& path, const QString& text) { SaveTextFile(path, text, LocaleCharset()); }

void SaveTextFile(const QString& path, const QString& text, QByteArrayView charset) {
    const Encoded encoded = EncodeForSave(text, charset);
    if (encoded.unencodable)
        throw Error(messages::Unencodable(path, text, encoded.unencodable->index, encoded.unencodable->codePoint,
                                          charset.toByteArray()));
    AtomicFile file(path);
    file.Write(encoded.mark);
    file.Write(encoded.body);
    file.Commit();
}

}  // namespace textfile
