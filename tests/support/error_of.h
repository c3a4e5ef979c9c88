#pragma once

#include "file_error_message.h"

#include <QString>

#include <functional>

namespace test_support {

// The window's message for the file's or the charset's error that `action` throws, or ""
// if it throws none.
inline QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        return FileFailureMessage(std::current_exception()).value_or(QStringLiteral("<another failure>"));
    }
    return QString();
}

}  // namespace test_support
