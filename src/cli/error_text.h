#pragma once

#include "textfile/error.h"

#include <QString>

namespace cli {

// Why a file failed, in the filter's words and the user's language.
QString ErrorReason(const textfile::Error& error);

// "FILE: reason", the filter's one line for a failure (without the program's name).
QString ErrorLine(const textfile::Error& error);

}  // namespace cli
