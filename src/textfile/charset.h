#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace textfile {

// The character set of the user's locale, taken once at first use. A charset that the
// converters do not know, and the C/POSIX locale's ASCII, count as UTF-8.
QByteArray LocaleCharset();

// `name` if the converters know it, else "UTF-8".
QByteArray UsableCharset(QByteArrayView name);

bool IsUtf8(QByteArrayView charset);

}  // namespace textfile
