#pragma once

#include <QByteArrayView>
#include <QString>

namespace textfile {

// Writes the text as it is, in the locale's character set (with the UTF-8 mark when that
// is UTF-8), replacing the file only once every byte is written. On failure, throws
// textfile::Error and an existing file keeps its content.
void SaveTextFile(const QString& path, const QString& text);
void SaveTextFile(const QString& path, const QString& text, QByteArrayView charset);

}  // namespace textfile
