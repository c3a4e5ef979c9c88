/*
 * Saves a file through QSaveFile: the constructor checks the target and opens the file, Write adds
 * bytes, and Commit puts the result in the target's place. A failure at any step leaves by an
 * exception.
 */
#include "atomic_file.h"

#include "error.h"
#include "messages.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace textfile {

AtomicFile::AtomicFile(const QString& path) : path_(path), file_(path) {
    struct stat info {};
    // A failing stat, as for a target that does not exist yet, refuses nothing and leaves the
    // verdict to open. A link is judged by what it points to.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) failCreate(messages::SystemErrorText(EISDIR));
        if (!S_ISREG(info.st_mode)) failCreate(messages::NotRegularFile());
    }
    // Cleared so that a value found after a failed open is not left over from an earlier call. If
    // it is still 0, the reason comes from the target's permissions or from Qt.
    errno = 0;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        if (error != 0) failCreate(messages::SystemErrorText(error));
        const QFileInfo existing(path);
        failCreate(existing.exists() && !existing.isWritable() ? messages::SystemErrorText(EACCES) : file_.errorString());
    }
}

void AtomicFile::Write(QByteArrayView bytes) {
    // A write that runs out of space may report a short count and no error.
    if (!bytes.isEmpty() && file_.write(bytes.data(), bytes.size()) != bytes.size()) failWrite();
}

void AtomicFile::Commit() {
    if (file_.commit()) return;
    if (file_.error() == QFileDevice::RenameError) failCreate(file_.errorString());
    throw Error(messages::Write());
}

void AtomicFile::failCreate(const QString& reason) {
    if (file_.isOpen()) file_.cancelWriting();
    throw Error(messages::Create(path_, reason));
}

void AtomicFile::failWrite() {
    file_.cancelWriting();
    throw Error(messages::Write());
}

}  // namespace textfile
