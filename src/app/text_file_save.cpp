/*
 * Encodes the whole text before the AtomicFile exists, so a character the charset refuses throws
 * with nothing yet written.
 */
#include "text_file_save.h"

#include "charset/error.h"
#include "files/atomic_file.h"

void SaveTextFile(const QString& path, const QString& text, const charset::SaveFormat& format) {
    charset::SavedText saved = charset::EncodeForSave(text, format);
    if (saved.failure) throw charset::Error(path, std::move(*saved.failure));
    files::AtomicFile file(path);
    file.Write(saved.mark);
    file.Write(saved.body);
    file.Commit();
}
