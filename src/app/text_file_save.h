#pragma once

#include "charset/text_file.h"

#include <QString>

// Writes the text as charset::EncodeForSave gives it, replacing the file only once every
// byte is written. On failure, throws files::Error or charset::Error (a character the
// charset cannot hold) and an existing file keeps its content.
void SaveTextFile(const QString& path, const QString& text, const charset::SaveFormat& format);
