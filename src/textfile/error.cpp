/*
 * Builds the exception for a failed read or write of a text file. Its constructor has Summary put
 * the access, file, cause and details into one line for what(), and keeps the same values as
 * members for callers that word their own message.
 */
#include "error.h"

#include <cstring>
#include <string>

namespace textfile {

namespace {

// Reads only the details that belong to the cause: a read of a.txt with Undecodable, offset 12 and
// EUC-JP gives "a.txt: reading: byte 12 is not valid EUC-JP". The column and the hint are left
// out.
std::string Summary(Access access, const QString& file, Cause cause, const ErrorDetails& details) {
    std::string text = file.toStdString() + (access == Access::Read ? ": reading: " : ": writing: ");
    switch (cause) {
    case Cause::System:
        return text + std::strerror(details.errorNumber);
    case Cause::NotRegularFile:
        return text + "not a regular file";
    case Cause::IncompleteWrite:
        return text + "incomplete write: " + std::strerror(details.errorNumber);
    case Cause::Replaced:
        return text + "replaced while being written";
    case Cause::InvalidAfterMark:
        return text + "not valid UTF-8 after the UTF-8 mark";
    case Cause::Undecodable:
        return text + "byte " + std::to_string(details.byteOffset) + " is not valid " + details.charset.toStdString();
    case Cause::Unencodable:
        // The hex digits are not padded, so 0xE9 shows as U+E9.
        return text + "line " + std::to_string(details.line) + ": U+" +
               QByteArray::number(uint(details.character), 16).toUpper().toStdString() + " cannot be written in " +
               details.charset.toStdString();
    case Cause::SameAsOutput:
        return text + "input file is output file";
    case Cause::Changed:
        return text + "changed while being read";
    }
    return text;
}

}  // namespace

// The base class is initialised first, so Summary reads file and details before they are moved
// into the members.
Error::Error(Access access, QString file, Cause cause, ErrorDetails details)
    : std::runtime_error(Summary(access, file, cause, details)),
      access_(access),
      file_(std::move(file)),
      cause_(cause),
      details_(std::move(details)) {}

}  // namespace textfile
