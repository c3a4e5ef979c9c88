#pragma once

#include "file_error_message.h"

#include "charset/error.h"
#include "files/error.h"

#include <QString>

#include <functional>

namespace test_support {

// The window's message for the file's or the charset's error that `action` throws, or ""
// if it throws none.
inline QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const files::Error& e) {
        return WindowMessage(e);
    } catch (const charset::Error& e) {
        return WindowMessage(e);
    }
    return QString();
}

}  // namespace test_support
