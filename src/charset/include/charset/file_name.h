#pragma once

#include <QByteArray>
#include <QString>

namespace charset {

// A file name as bytes, for a one-line message: shown in the locale's character set, bytes
// that are not valid there escaped, as \xE9, and a name with control characters
// shell-quoted.
QString ShownName(const QByteArray& name);

// The name's bytes shown in `charset`, bytes that are not valid there escaped, in time
// linear in the name's length; `bytesDecoded`, when given, counts the bytes handed to the
// decoder, which tests hold to a few per byte.
QString DecodedNameIn(const QByteArray& name, const QByteArray& charset, qint64* bytesDecoded = nullptr);

}  // namespace charset
