#pragma once

#include <QByteArray>
#include <QString>

namespace textfile {
class Error;
}

// The user-facing texts of text-file failures.
namespace textfile::messages {

// The system's text for an errno value, in the user's language, without trailing blanks,
// control characters and full stops.
QString SystemErrorText(int errorNumber);

// The window's message for a failure, exactly as its error box shows it (before the box's
// own full stop); paths are shown made absolute.
QString WindowMessage(const Error& error);

// A file name as bytes, shown in the locale's character set; bytes that are not valid
// there are shown escaped, as \xE9.
QString DecodedName(const QByteArray& name);
// The same for a one-line message: a name with control characters is shell-quoted.
QString ShownName(const QByteArray& name);

namespace detail {
// DecodedName in `charset`, in time linear in the name's length; `bytesDecoded`, when
// given, counts the bytes handed to the decoder, which tests hold to a few per byte.
QString DecodedName(const QByteArray& name, const QByteArray& charset, qint64* bytesDecoded = nullptr);
}  // namespace detail

}  // namespace textfile::messages
