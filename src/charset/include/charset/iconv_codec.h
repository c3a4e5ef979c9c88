#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace charset {

// Whether the system's converters (iconv) read and write this character set, without
// substituting or dropping characters: a name with a //TRANSLIT or //IGNORE suffix is
// not one, in whatever case or with whatever blanks the converter would still take it.
// Throws std::system_error when the system lacks what a converter needs (EMFILE, ENFILE,
// ENOMEM): only a name that iconv_open refuses as such is unknown.
bool IconvKnows(const QByteArray& charset);

// Whether the name, read as the converter reads it (blanks dropped), names no character
// set at all: empty, blank or only slashes. The converter takes such a name as the
// locale's character set.
bool IsBlankCharsetName(QByteArrayView charset);

}  // namespace charset
