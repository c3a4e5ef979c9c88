#pragma once

#include "charset/encode.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// How the window saves a text file: in the locale's charset, with the UTF-8 mark.

struct SavedText {
    QByteArray mark;  // EF BB BF when the charset is UTF-8, else empty
    QByteArray body;
    std::optional<charset::Unencodable> unencodable;  // set when the text cannot be saved as is
};

// The text as a saved file holds it: charset::EncodeText, with the UTF-8 mark first when
// `charset` is UTF-8.
SavedText EncodeForSave(QStringView text, QByteArrayView charset);

// Writes the text as it is, in the locale's character set (with the UTF-8 mark when that
// is UTF-8), replacing the file only once every byte is written. On failure, throws
// files::Error or charset::Error (a character the charset cannot hold) and an existing
// file keeps its content.
void SaveTextFile(const QString& path, const QString& text);
void SaveTextFile(const QString& path, const QString& text, QByteArrayView charset);
