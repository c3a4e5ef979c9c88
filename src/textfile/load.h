#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace textfile {

// A text file as the input area shows it, and what it was read as.
struct LoadedText {
    QString text;        // with CR LF line breaks
    QByteArray charset;  // UTF-8, UTF-16LE, UTF-16BE (by the mark), the locale's charset,
                         // or the Japanese legacy one the file reads as
    bool replaced = false;  // bytes not valid in `charset` became U+FFFD
};

// Decoded by its mark or else as DecodeText decides, with CR LF line breaks. Throws
// textfile::Error (cannot be opened, not valid UTF-8 after a UTF-8 mark) or std::bad_alloc.
LoadedText LoadTextFile(const QString& path);
LoadedText LoadTextFile(const QString& path, QByteArrayView charset);

}  // namespace textfile
