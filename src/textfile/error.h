#pragma once

#include <QString>

#include <stdexcept>

namespace textfile {

// What went wrong, for front ends that word the reason in their own language.
enum class Cause {
    Worded,           // reason() says it all
    System,           // errorNumber() is the errno value
    NotRegularFile,   // a FIFO, device or socket where a regular file is needed
    IncompleteWrite,  // a write into the file itself stopped part-way (errorNumber())
    Replaced,         // another file was moved to the target's path while it was written
};

// A failure of reading or writing a text file; what() is the window's message in UTF-8.
// file() and reason() are its parts, for front ends that word the message their own way
// ("mazeko-cli: FILE: reason").
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    Error(const QString& message, QString file, QString reason, Cause cause = Cause::Worded, int errorNumber = 0)
        : std::runtime_error(message.toStdString()),
          file_(std::move(file)),
          reason_(std::move(reason)),
          cause_(cause),
          errorNumber_(errorNumber) {}

    const QString& file() const { return file_; }
    const QString& reason() const { return reason_; }
    Cause cause() const { return cause_; }
    int errorNumber() const { return errorNumber_; }

private:
    QString file_;
    QString reason_;
    Cause cause_ = Cause::Worded;
    int errorNumber_ = 0;
};

}  // namespace textfile
