#include "open_file.h"

#include "error.h"
#include "posix_io.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {

namespace {

[[noreturn]] void Fail(const QString& path, int error) {
    throw Error(Access::Read, path, Cause::System, {.errorNumber = error});
}

[[noreturn]] void FailNotRegular(const QString& path) { throw Error(Access::Read, path, Cause::NotRegularFile); }

}  // namespace

int OpenForReading(const QString& path, Accept accept) {
    return OpenForReading(QFile::encodeName(path), path, accept);
}

int OpenForReading(const QByteArray& name, const QString& shown, Accept accept) {
    // Non-blocking, or opening a FIFO would wait for a writer before we can look at it.
    int fd = posix::Open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) Fail(shown, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(shown, error);
    }
    if (S_ISREG(info.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    if (S_ISDIR(info.st_mode)) Fail(shown, EISDIR);
    if (!S_ISFIFO(info.st_mode) || accept != Accept::RegularOrFifo) FailNotRegular(shown);
    // A FIFO given as input is read as its writer writes, so wait for one like any reader.
    fd = posix::Open(name, O_RDONLY);
    if (fd < 0) Fail(shown, errno);
    return fd;
}

}  // namespace textfile
