/*
 * Turns a failure into one line of text for what(), and keeps its parts as fields so that callers
 * can word it themselves.
 */
#include "files/error.h"

#include <cstring>
#include <string>

namespace files {

namespace {

std::string Summary(Access access, const QString& file, Cause cause, int errorNumber) {
    std::string text = file.toStdString() + (access == Access::Read ? ": reading: " : ": writing: ");
    switch (cause) {
    // Only System and IncompleteWrite read errorNumber; the other causes ignore it.
    case Cause::System:
        return text + std::strerror(errorNumber);
    case Cause::NotRegularFile:
        return text + "not a regular file";
    case Cause::IncompleteWrite:
        return text + "incomplete write: " + std::strerror(errorNumber);
    case Cause::Replaced:
        return text + "replaced while being written";
    case Cause::Changed:
        return text + "changed while being read";
    }
    return text;
}

}  // namespace

// The base is initialised before the members, so Summary still sees the name that file_ then moves
// away.
Error::Error(Access access, QString file, Cause cause, int errorNumber)
    : std::runtime_error(Summary(access, file, cause, errorNumber)),
      access_(access),
      file_(std::move(file)),
      cause_(cause),
      errorNumber_(errorNumber) {}

}  // namespace files
