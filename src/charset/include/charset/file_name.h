#pragma once

#include <QByteArray>
#include <QString>

namespace charset {

// A file name as bytes, shown in the locale's character set; bytes that are not valid
// there are shown escaped, as \xE9.
QString DecodedName(const QByteArray& name);
// The same for a one-line message: a name with control characters is shell-quoted.
QString ShownName(const QByteArray& name);

// DecodedName in `charset`, in time linear in the name's length; `bytesDecoded`, when
// given, counts the bytes handed to the decoder, which tests hold to a few per byte.
QString DecodedNameIn(const QByteArray& name, const QByteArray& charset, qint64* bytesDecoded = nullptr);

}  // namespace charset
