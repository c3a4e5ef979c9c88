#pragma once

#include <QString>

// The user-facing texts of text-file failures. Paths are shown made absolute.
namespace textfile::messages {

// The system's text for an errno value, in the user's language, without trailing blanks,
// control characters and full stops.
QString SystemErrorText(int errorNumber);

QString Open(const QString& path, const QString& reason);
QString Create(const QString& path, const QString& reason);
// A write into the file itself that stopped part-way: the one failure after which the old
// content is not kept.
QString IncompleteWrite(const QString& path, const QString& reason);
// The reason of such a write, saying that the file may be incomplete.
QString Incomplete(const QString& reason);
QString NotUtf8(const QString& path);
QString NotUtf8Reason();
QString NotRegularFile();
// Another program moved a file to the path while the text was being written.
QString Replaced();
// A file name as bytes, shown in the locale's character set; bytes that are not valid
// there are shown escaped, as \xE9.
QString DecodedName(const QByteArray& name);
// The same for a one-line message: a name with control characters is shell-quoted.
QString ShownName(const QByteArray& name);
QString Unencodable(const QString& path, const QString& text, qsizetype index, char32_t codePoint,
                    const QByteArray& charset);

}  // namespace textfile::messages
