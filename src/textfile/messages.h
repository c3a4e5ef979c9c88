#pragma once

#include <QString>

// The user-facing texts of text-file failures. Paths are shown made absolute.
namespace textfile::messages {

// The system's text for an errno value, in the user's language, without trailing blanks,
// control characters and full stops.
QString SystemErrorText(int errorNumber);

QString Open(const QString& path, const QString& reason);
QString Create(const QString& path, const QString& reason);
QString Write();
QString NotUtf8(const QString& path);
QString NotUtf8Reason();
QString NotRegularFile();
QString Unencodable(const QString& path, const QString& text, qsizetype index, char32_t codePoint,
                    const QByteArray& charset);

}  // namespace textfile::messages
