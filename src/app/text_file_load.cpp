/*
 * Reads a file, throws if decoding reports a failure, and otherwise hands over the text with its
 * line breaks converted and its charset.
 */
#include "text_file_load.h"

#include "line_breaks.h"

#include "charset/error.h"
#include "charset/text_file.h"
#include "files/read_file.h"

LoadedText LoadTextFile(const QString& path, const QByteArray& localeCharset) {
    charset::FileReading reading = charset::ReadTextFile(files::ReadRegularFile(path), localeCharset);
    if (reading.failure) throw charset::Error(path, std::move(*reading.failure));
    return {ToCrLf(reading.text), std::move(reading.charset), reading.replaced};
}
