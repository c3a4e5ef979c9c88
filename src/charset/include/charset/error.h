#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace charset {

// Why text could not be read or written in its character set. Each front end words it in
// its own language.
enum class Cause {
    InvalidAfterMark,  // the file has the UTF-8 mark but is not valid UTF-8
    Undecodable,       // the input is not valid in charset from byteOffset on
    Unencodable,       // character, on line (and column), cannot be written in charset
};

// The particulars of a failure; each cause uses those its comment names.
struct ErrorDetails {
    qint64 byteOffset = 0;    // from where the input was first read
    QByteArray charset = {};  // by the system's name
    char32_t character = 0;
    qint64 line = 0;          // from 1
    qint64 column = 0;        // from 1, in characters; 0 when not known
    QByteArray hint = {};     // a charset in which the whole input is valid, or empty
};

// A failure as a result: what went wrong and its particulars, before there is a file to
// name (charset::Error is this with the file).
struct Failure {
    Cause cause;
    ErrorDetails details;
};

// A text that is not valid in its character set, or a character that the target
// character set cannot hold: what happened, not how to say it. what() is a plain summary
// for debugging, not a message for the user.
class Error : public std::runtime_error {
public:
    Error(QString file, Cause cause, ErrorDetails details);
    Error(QString file, Failure failure) : Error(std::move(file), failure.cause, std::move(failure.details)) {}

    // The file as the caller named it: a path for the window, the name as shown for the
    // filter ("standard input" included).
    const QString& file() const { return file_; }
    Cause cause() const { return cause_; }
    const ErrorDetails& details() const { return details_; }

private:
    QString file_;
    Cause cause_;
    ErrorDetails details_;
};

}  // namespace charset
