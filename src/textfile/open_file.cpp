#include "open_file.h"

#include "error.h"
#include "messages.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) { throw Error(messages::Open(path, reason)); }

int Open(const QByteArray& name, int flags) {
    int fd;
    do fd = ::open(name.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC | flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int OpenForReading(const QString& path, Accept accept) {
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, or opening a FIFO would wait for a writer before we can look at it.
    int fd = Open(name, O_NONBLOCK);
    if (fd < 0) Fail(path, messages::SystemErrorText(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(path, messages::SystemErrorText(error));
    }
    if (S_ISREG(info.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    if (S_ISDIR(info.st_mode)) Fail(path, messages::SystemErrorText(EISDIR));
    if (!S_ISFIFO(info.st_mode) || accept != Accept::RegularOrFifo) Fail(path, messages::NotRegularFile());
    // A FIFO given as input is read as its writer writes, so wait for one like any reader.
    fd = Open(name, 0);
    if (fd < 0) Fail(path, messages::SystemErrorText(errno));
    return fd;
}

}  // namespace textfile
