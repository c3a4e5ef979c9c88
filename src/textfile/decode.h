#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace textfile {

enum class Encoding {
    Utf8,     // after the mark EF BB BF, decoded strictly
    Utf16LE,  // after FF FE
    Utf16BE,  // after FE FF
    Locale,   // no mark: the locale's character set (see DecodeText)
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

struct Decoded {
    QString text;
    bool invalidUtf8 = false;  // the file has the UTF-8 mark but is not valid UTF-8
};

// Decodes a whole file's bytes, mark included, as the window reads a file. UTF-16 drops an
// odd last byte and passes unpaired surrogates through. A U+FEFF right after the mark is
// kept as text. Without a mark: the locale's charset when the whole file is valid there;
// else the Japanese legacy charset it is valid in (JapaneseLegacyCharsetOf); else the
// locale's charset with every byte that is not valid there replaced by U+FFFD.
Decoded DecodeText(QByteArrayView bytes, QByteArrayView localeCharset);

// Whether the bytes, without a mark, are valid text in `charset` to their end.
bool DecodesWhole(QByteArrayView bytes, const QByteArray& charset);

// The bytes, without a mark, as text in `charset`; nothing when they are not valid there.
std::optional<QString> DecodeStrictly(QByteArrayView bytes, const QByteArray& charset);

// The bytes, without a mark, as text in `charset`, each sequence that is not valid there
// replaced: by U+FFFD per byte, or for UTF-8 as Qt's decoder replaces it.
QString DecodeReplacing(QByteArrayView bytes, const QByteArray& charset);

}  // namespace textfile
