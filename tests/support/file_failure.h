#pragma once

#include "files/error.h"

#include <QString>

#include <cstring>
#include <functional>

namespace test_support {

// The files::Error that `action` throws, as its data: cause, the name of its error number
// and the file ("System ENOSPC /tmp/x/out.txt", "Replaced /tmp/x/out.txt"), or "" if it
// throws none. Words are the front ends'; below them, the data is what must be right.
inline QString FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const files::Error& e) {
        static constexpr const char* kCauses[] = {"System", "NotRegularFile", "IncompleteWrite", "Replaced", "Changed"};
        QString failure = QString::fromLatin1(kCauses[int(e.cause())]);
        if (e.errorNumber() != 0) failure += QLatin1Char(' ') + QString::fromLatin1(strerrorname_np(e.errorNumber()));
        return failure + QLatin1Char(' ') + e.file();
    }
    return QString();
}

}  // namespace test_support
