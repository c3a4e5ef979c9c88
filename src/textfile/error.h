#pragma once

#include <QString>

#include <stdexcept>

namespace textfile {

// A failure of reading or writing a text file; what() is the user-facing message in UTF-8.
// file() and reason() are its parts, for front ends that word the message their own way
// ("mazeko-cli: FILE: reason").
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    Error(const QString& message, QString file, QString reason)
        : std::runtime_error(message.toStdString()), file_(std::move(file)), reason_(std::move(reason)) {}

    const QString& file() const { return file_; }
    const QString& reason() const { return reason_; }

private:
    QString file_;
    QString reason_;
};

}  // namespace textfile
