#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How the window reads a text file: as charset::ReadTextFile reads it, with CR LF line
// breaks.

// A text file as the input area shows it, and what it was read as.
struct LoadedText {
    QString text;        // with CR LF line breaks
    QByteArray charset;  // what charset::ReadTextFile read it as
    bool replaced = false;  // bytes not valid in `charset` became U+FFFD
};

// Throws files::Error (cannot be opened), charset::Error (not valid UTF-8 after a UTF-8
// mark) or std::bad_alloc.
LoadedText LoadTextFile(const QString& path, const QByteArray& localeCharset);
