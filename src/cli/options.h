#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

namespace cli {

// File names stay the exact bytes of the command line: a name need not be valid in any
// character set, and must still open that file and no other.
struct Options {
    bool reverse = false;
    bool kana = false;         // kanji read as kana before the translation
    QByteArray output;         // empty, or "-" given: standard output
    QList<QByteArray> inputs;  // "-" is standard input; none means standard input
    // Character sets by the system's names (iconv -l); empty: the locale's. A byte-order
    // mark still decides an input's.
    QByteArray fromCode;
    QByteArray toCode;
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    QString message;
};

using Command = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// The command line, program name first.
Command ParseArguments(const QList<QByteArray>& arguments);

QString UsageLine();
QString HelpText();
QString VersionText();

}  // namespace cli
