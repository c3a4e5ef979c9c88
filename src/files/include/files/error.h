#pragma once

#include <QString>

#include <stdexcept>

namespace files {

// What went wrong with a file. Each front end words it in its own language.
enum class Cause {
    System,           // a system call failed: errorNumber
    NotRegularFile,   // a FIFO, device or socket where a regular file is needed
    IncompleteWrite,  // a write into the file itself stopped part-way (errorNumber): the
                      // one failure after which the old content is not kept
    Replaced,         // another file was moved to the target's path while it was written
    Changed,          // the file was rewritten while it was being read
};

// Whether the file was being opened and read, or created and written.
enum class Access { Read, Write };

// A failure of reading or writing a file: what happened, not how to say it. what() is a
// plain summary for debugging, not a message for the user.
class Error : public std::runtime_error {
public:
    Error(Access access, QString file, Cause cause, int errorNumber = 0);

    Access access() const { return access_; }
    // The file as the caller named it: a path for the window, the name as shown for the
    // filter ("standard input" included).
    const QString& file() const { return file_; }
    Cause cause() const { return cause_; }
    int errorNumber() const { return errorNumber_; }

private:
    Access access_;
    QString file_;
    Cause cause_;
    int errorNumber_;
};

}  // namespace files
