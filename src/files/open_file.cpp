#include "files/open_file.h"

#include "files/error.h"
#include "files/posix_io.h"
#include "posix_paths.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

[[noreturn]] void Fail(const QString& path, int error) {
    throw Error(Access::Read, path, Cause::System, error);
}

[[noreturn]] void FailNotRegular(const QString& path) { throw Error(Access::Read, path, Cause::NotRegularFile); }

}  // namespace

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
    if (!S_ISFIFO(info.st_mode) || accept != Accept::RegularOrFifo) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) Fail(shown, EISDIR);
        FailNotRegular(shown);
    }
    // A FIFO given as input is read as its writer writes, so wait for one like any reader.
    // The descriptor is kept: closing it and opening again would throw away what a writer
    // that came early already wrote, and then wait for a writer that never comes. Linux
    // reports no hang-up before a first writer has come, so this waits for its data or end.
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        Fail(shown, error);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace files
