#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace charset {

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), as nl_langinfo names
// it, taken once at first use without changing the program's locale. The C/POSIX locale's
// ASCII, a locale the system lacks, and a name the system's converters do not know count
// as UTF-8.
QByteArray LocaleCharset();

// `name` if the system's converters know it, else "UTF-8".
QByteArray UsableCharset(QByteArrayView name);

// Whether the name is one of UTF-8's (UTF-8, utf8, ISO-10646/UTF8/ ...): such text takes
// the program's own UTF-8 paths instead of the system's converter.
bool IsUtf8(QByteArrayView charset);

}  // namespace charset
