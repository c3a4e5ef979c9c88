#pragma once

#include "textfile/error.h"

#include <QString>

#include <functional>

namespace test_support {

// The message of the textfile::Error that `action` throws, or "" if it throws none.
inline QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const textfile::Error& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}  // namespace test_support
