#pragma once

#include "charset/error.h"
#include "files/error.h"

#include <QString>

#include <exception>

namespace cli {

// Why a file failed, in the filter's words and the user's language.
QString ErrorReason(const files::Error& error);
QString ErrorReason(const charset::Error& error);

// "FILE: reason", the filter's one line for a failure (without the program's name).
QString ErrorLine(const files::Error& error);
QString ErrorLine(const charset::Error& error);

// The one line for any failure: a file's or a charset's error names its own file, the
// dictionary's error says what it is about, and any other is put as "subject: reason"
// (the reason alone when `subject` is empty). Does not throw.
QString FailureLine(std::exception_ptr failure, const QString& subject) noexcept;

}  // namespace cli
