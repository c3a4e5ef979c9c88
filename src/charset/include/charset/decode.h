#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace charset {

enum class Encoding {
    Utf8,     // after the mark EF BB BF, decoded strictly
    Utf16LE,  // after FF FE
    Utf16BE,  // after FE FF
    Locale,   // no mark: the locale's character set
};

struct Mark {
    Encoding encoding;
    qsizetype length;  // bytes the mark takes
};

// The marks are tried in the order UTF-8, UTF-16 LE, UTF-16 BE; the first match wins.
Mark DetectMark(QByteArrayView bytes);

// Whether a decoding keeps the text, or only finds out how far the bytes decode (in
// memory that does not grow with them).
enum class Keep { Text, Nothing };

// The bytes, without a mark, as text in `charset`; nothing when they are not valid there.
std::optional<QString> DecodeStrictly(QByteArrayView bytes, const QByteArray& charset);

// The bytes, without a mark, as text in `charset`, each sequence that is not valid there
// replaced: by U+FFFD per byte, or for UTF-8 as Qt's decoder replaces it.
QString DecodeReplacing(QByteArrayView bytes, const QByteArray& charset);

}  // namespace charset
