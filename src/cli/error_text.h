#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace cli {

// A failure of a file, whichever layer found it (files::Error, charset::Error): the file as
// the failure names it and why, in the filter's words and the user's language; nothing for
// any other failure. The one place that tells the two apart.
struct FileFailure {
    QString file;
    QString reason;
};
std::optional<FileFailure> FileFailureOf(const std::exception_ptr& failure);

// The one line for any failure: a file's or a charset's error names its own file, the
// dictionary's error says what it is about, and any other is put as "subject: reason"
// (the reason alone when `subject` is empty). Does not throw.
QString FailureLine(std::exception_ptr failure, const QString& subject) noexcept;

}  // namespace cli
