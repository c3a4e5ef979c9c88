#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How the window reads a text file: which charsets it tries, and its line breaks.

struct Decoded {
    QString text;
    bool invalidUtf8 = false;  // the file has the UTF-8 mark but is not valid UTF-8
    QByteArray charset;        // what the text was read as: UTF-8, UTF-16LE, UTF-16BE, the
                               // locale's charset or a Japanese legacy one
    bool replaced = false;     // bytes not valid in `charset` became U+FFFD
};

// Decodes a whole file's bytes, mark included, as the window reads a file. UTF-16 drops an
// odd last byte and passes unpaired surrogates through. A U+FEFF right after the mark is
// kept as text. Without a mark, in this order: ISO-2022-JP when the bytes hold its escapes
// and read as Japanese in it (it is 7-bit, so valid in most locales); the locale's charset
// when the whole file is valid there, or all but a character cut off at the end (which
// becomes one U+FFFD); the Japanese legacy charset the file reads as Japanese in
// (charset::DecodeJapaneseLegacy); else the locale's charset with every byte that is not
// valid there replaced by U+FFFD.
Decoded DecodeText(QByteArrayView bytes, QByteArrayView localeCharset);

// A text file as the input area shows it, and what it was read as.
struct LoadedText {
    QString text;        // with CR LF line breaks
    QByteArray charset;  // UTF-8, UTF-16LE, UTF-16BE (by the mark), the locale's charset,
                         // or the Japanese legacy one the file reads as
    bool replaced = false;  // bytes not valid in `charset` became U+FFFD
};

// Decoded by its mark or else as DecodeText decides, with CR LF line breaks. Throws
// files::Error (cannot be opened), charset::Error (not valid UTF-8 after a UTF-8 mark) or
// std::bad_alloc.
LoadedText LoadTextFile(const QString& path);
LoadedText LoadTextFile(const QString& path, QByteArrayView charset);
