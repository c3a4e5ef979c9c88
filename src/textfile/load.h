#pragma once

#include <QByteArrayView>
#include <QString>

namespace textfile {

// A text file as the input area shows it: decoded by its mark or else the locale's
// character set, with CR LF line breaks. Throws textfile::Error (cannot be opened, not valid
// UTF-8 after a UTF-8 mark) or std::bad_alloc.
QString LoadTextFile(const QString& path);
QString LoadTextFile(const QString& path, QByteArrayView charset);

}  // namespace textfile
