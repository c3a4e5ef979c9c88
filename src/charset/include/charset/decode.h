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

// Whether these first bytes of a file are enough to know its mark: they hold a whole
// mark, or they cannot be the start of one.
bool MarkDecided(QByteArrayView head);

// Whether a decoding keeps the text, or only finds out how far the bytes decode (in
// memory that does not grow with them).
enum class Keep { Text, Nothing };

// How far bytes, without a mark, decode strictly in a charset.
struct StrictDecode {
    enum class End {
        Whole,    // every byte
        Cut,      // all but the last character, which the end cuts off
        Invalid,  // stopped at a sequence that is not valid
    };
    QString text;  // Whole: the text, with Keep::Text; Cut: all but the last character
    End end;
};

StrictDecode DecodeAsFarAsValid(QByteArrayView bytes, const QByteArray& charset, Keep keep = Keep::Text);

// The bytes, without a mark, as text in `charset`; nothing when they are not valid there.
std::optional<QString> DecodeStrictly(QByteArrayView bytes, const QByteArray& charset);

// The bytes, without a mark, as text in `charset`, each sequence that is not valid there
// replaced: by U+FFFD per byte, or for UTF-8 as Qt's decoder replaces it.
QString DecodeReplacing(QByteArrayView bytes, const QByteArray& charset);

}  // namespace charset
