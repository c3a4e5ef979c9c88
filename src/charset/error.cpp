/*
 * Builds the summary for what() from the cause, and keeps the file and details for the accessors.
 */
#include "charset/error.h"

#include <string>

namespace charset {

namespace {

std::string Summary(const QString& file, Cause cause, const ErrorDetails& details) {
    std::string text = file.toStdString() + ": ";
    switch (cause) {
    case Cause::InvalidAfterMark:
        return text + "reading: not valid UTF-8 after the UTF-8 mark";
    case Cause::Undecodable:
        return text + "reading: byte " + std::to_string(details.byteOffset) + " is not valid " +
               details.charset.toStdString();
    case Cause::Unencodable:
        // Hex without padding: U+3042 for あ, but U+E9 for é.
        return text + "writing: line " + std::to_string(details.line) + ": U+" +
               QByteArray::number(uint(details.character), 16).toUpper().toStdString() + " cannot be written in " +
               details.charset.toStdString();
    }
    return text;
}

}  // namespace

// The base class is initialised first, so Summary reads file and details before the members move
// from them.
Error::Error(QString file, Cause cause, ErrorDetails details)
    : std::runtime_error(Summary(file, cause, details)),
      file_(std::move(file)),
      cause_(cause),
      details_(std::move(details)) {}

}  // namespace charset
