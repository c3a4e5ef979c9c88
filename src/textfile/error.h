#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace textfile {

// What went wrong with a text file. Each front end words it in its own language: the
// window in its Japanese messages (messages::WindowMessage), the filter in its catalogue.
enum class Cause {
    System,            // a system call failed: errorNumber
    NotRegularFile,    // a FIFO, device or socket where a regular file is needed
    IncompleteWrite,   // a write into the file itself stopped part-way (errorNumber): the
                       // one failure after which the old content is not kept
    Replaced,          // another file was moved to the target's path while it was written
    InvalidAfterMark,  // the file has the UTF-8 mark but is not valid UTF-8
    Undecodable,       // the input is not valid in charset from byteOffset on
    Unencodable,       // character, on line (and column), cannot be written in charset
    SameAsOutput,      // the input is the very file standard output writes to
    Changed,           // the file was rewritten while it was being read
};

// Whether the file was being opened and read, or created and written.
enum class Access { Read, Write };

// The particulars of a failure; each cause uses those its comment names.
struct ErrorDetails {
    int errorNumber = 0;
    qint64 byteOffset = 0;    // from where the input was first read
    QByteArray charset = {};  // by the system's name
    char32_t character = 0;
    qint64 line = 0;          // from 1
    qint64 column = 0;        // from 1, in characters; 0 when not known
    QByteArray hint = {};     // a charset in which the whole input is valid, or empty
};

// A failure of reading or writing a text file: what happened, not how to say it. what()
// is a plain summary for debugging, not a message for the user.
class Error : public std::runtime_error {
public:
    Error(Access access, QString file, Cause cause, ErrorDetails details = {});

    Access access() const { return access_; }
    // The file as the caller named it: a path for the window, the name as shown for the
    // filter ("standard input" included).
    const QString& file() const { return file_; }
    Cause cause() const { return cause_; }
    const ErrorDetails& details() const { return details_; }
    int errorNumber() const { return details_.errorNumber; }

private:
    Access access_;
    QString file_;
    Cause cause_;
    ErrorDetails details_;
};

}  // namespace textfile
