#pragma once

#include "textfile/error.h"

#include <QString>

#include <exception>

namespace cli {

// Why a file failed, in the filter's words and the user's language.
QString ErrorReason(const textfile::Error& error);

// "FILE: reason", the filter's one line for a failure (without the program's name).
QString ErrorLine(const textfile::Error& error);

// The one line for any failure: a textfile::Error names its own file, the dictionary's
// error says what it is about, and any other is put as "subject: reason" (the reason
// alone when `subject` is empty). Does not throw.
QString FailureLine(std::exception_ptr failure, const QString& subject) noexcept;

}  // namespace cli
