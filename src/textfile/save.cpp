#include "save.h"

#include "charset.h"
#include "encode.h"
#include "error.h"
#include "messages.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

namespace textfile {

namespace {

[[noreturn]] void FailCreate(const QString& path, const QString& reason) {
    throw Error(messages::Create(path, reason));
}

// QSaveFile would replace a FIFO or device with a regular file and write a folder's
// contents nowhere useful.
void RequireRegularOrAbsent(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) FailCreate(path, messages::SystemErrorText(EISDIR));
    if (!S_ISREG(info.st_mode)) FailCreate(path, messages::NotRegularFile());
}

// A write that runs out of space may report a short count and no error.
bool WriteAll(QSaveFile& file, const QByteArray& bytes) {
    return bytes.isEmpty() || file.write(bytes) == bytes.size();
}

}  // namespace

void SaveTextFile(const QString& path, const QString& text) { SaveTextFile(path, text, LocaleCharset()); }

void SaveTextFile(const QString& path, const QString& text, QByteArrayView charset) {
    RequireRegularOrAbsent(path);
    const Encoded encoded = EncodeForSave(text, charset);
    if (encoded.unencodable)
        throw Error(messages::Unencodable(path, text, encoded.unencodable->index, encoded.unencodable->codePoint,
                                          charset.toByteArray()));

    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        if (error != 0) FailCreate(path, messages::SystemErrorText(error));
        const QFileInfo existing(path);
        FailCreate(path, existing.exists() && !existing.isWritable() ? messages::SystemErrorText(EACCES)
                                                                     : file.errorString());
    }
    if (!WriteAll(file, encoded.mark) || !WriteAll(file, encoded.body)) {
        file.cancelWriting();
        throw Error(messages::Write());
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError) FailCreate(path, file.errorString());
        throw Error(messages::Write());
    }
}

}  // namespace textfile
