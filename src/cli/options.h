#pragma once

#include <QString>
#include <QStringList>

#include <variant>

namespace cli {

struct Options {
    bool reverse = false;
    QString output;     // empty: standard output
    QStringList inputs; // "-" is standard input; none means standard input
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    QString message;
};

using Command = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// The command line, program name first.
Command ParseArguments(const QStringList& arguments);

QString UsageLine();
QString HelpText();
QString VersionText();

}  // namespace cli
