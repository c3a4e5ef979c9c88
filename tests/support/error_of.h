#pragma once

#include "textfile/error.h"
#include "textfile/messages.h"

#include <QString>

#include <functional>

namespace test_support {

// The window's message for the textfile::Error that `action` throws, or "" if it throws
// none.
inline QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const textfile::Error& e) {
        return textfile::messages::WindowMessage(e);
    }
    return QString();
}

}  // namespace test_support
