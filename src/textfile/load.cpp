/*
 * Reads a regular file whole, decodes it and gives it CR LF line breaks; invalid UTF-8 after a
 * mark throws before any text is returned.
 */
#include "load.h"

#include "charset.h"
#include "decode.h"
#include "error.h"
#include "line_breaks.h"
#include "read_file.h"

namespace textfile {

LoadedText LoadTextFile(const QString& path) { return LoadTextFile(path, LocaleCharset()); }

LoadedText LoadTextFile(const QString& path, QByteArrayView charset) {
    Decoded decoded = DecodeText(ReadRegularFile(path), charset);
    if (decoded.invalidUtf8) throw Error(Access::Read, path, Cause::InvalidAfterMark, {.charset = "UTF-8"});
    return {ToCrLf(decoded.text), std::move(decoded.charset), decoded.replaced};
}

}  // namespace textfile
