#include "error_text.h"

#include "textfile/messages.h"

#include <QCoreApplication>

namespace cli {

namespace {

QString Undecodable(const textfile::ErrorDetails& details) {
    const QString reason = QCoreApplication::translate("mazeko-cli", "byte %1 is not valid %2")
                               .arg(QString::number(details.byteOffset), QString::fromLatin1(details.charset));
    if (details.hint.isEmpty()) return reason;
    return QCoreApplication::translate("mazeko-cli", "%1 (it looks like %2: try -f %2)")
        .arg(reason, QString::fromLatin1(details.hint));
}

}  // namespace

QString ErrorReason(const textfile::Error& error) {
    const textfile::ErrorDetails& details = error.details();
    switch (error.cause()) {
    case textfile::Cause::System:
        return textfile::messages::SystemErrorText(error.errorNumber());
    case textfile::Cause::NotRegularFile:
        return QCoreApplication::translate("mazeko-cli", "not a regular file");
    case textfile::Cause::IncompleteWrite:
        return QCoreApplication::translate("mazeko-cli", "%1; the file may now be incomplete")
            .arg(textfile::messages::SystemErrorText(error.errorNumber()));
    case textfile::Cause::Replaced:
        return QCoreApplication::translate(
            "mazeko-cli", "the file was replaced while being written; both files are left as they are");
    case textfile::Cause::InvalidAfterMark:
    case textfile::Cause::Undecodable:
        return Undecodable(details);
    case textfile::Cause::Unencodable:
        return QCoreApplication::translate("mazeko-cli", "line %1: U+%2 cannot be written in %3")
            .arg(QString::number(details.line),
                 QString::number(uint(details.character), 16).toUpper().rightJustified(4, u'0'),
                 QString::fromLatin1(details.charset));
    case textfile::Cause::SameAsOutput:
        return QCoreApplication::translate("mazeko-cli", "input file is output file");
    }
    return QString::fromUtf8(error.what());
}

QString ErrorLine(const textfile::Error& error) { return error.file() + QStringLiteral(": ") + ErrorReason(error); }

}  // namespace cli
