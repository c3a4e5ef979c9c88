#pragma once

#include <QByteArrayView>
#include <QString>

namespace textfile {

enum class Encoding {
    Utf8,     // after the mark EF BB BF, decoded strictly
    Utf16LE,  // after FF FE
    Utf16BE,  // after FE FF
    Locale,   // no mark: the locale's character set, undefined bytes replaced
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

// Decodes a whole file's bytes, mark included. UTF-16 drops an odd last byte and passes
// unpaired surrogates through. A U+FEFF right after the mark is kept as text.
Decoded DecodeText(QByteArrayView bytes, QByteArrayView localeCharset);

}  // namespace textfile
