#pragma once

#include <QString>

#include <stdexcept>

namespace textfile {

// A failure of reading or writing a text file; what() is the user-facing message in UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace textfile
