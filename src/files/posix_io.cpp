/*
 * Wraps the system calls so that a signal arriving mid-call leads to a retry, not a failure. The
 * reads return a count or -1 with errno set, while the full writes return 0 or the error number
 * itself.
 */
#include "files/posix_io.h"
#include "posix_paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace files::posix {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

void UniqueFd::reset(int fd) {
    // Passing the descriptor already held would close it and then keep its dead number.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int Open(const QByteArray& path, int flags, mode_t mode) {
    int fd;
    do fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t ReadSome(int fd, char* buffer, size_t size) {
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t PreadAll(int fd, char* buffer, size_t size, off_t offset) {
    size_t filled = 0;
    while (filled < size) {
        // With size 10 at offset 100, a first read of 4 bytes is followed by one for 6 at 104. The
        // descriptor's own position does not move.
        const ssize_t n = ::pread(fd, buffer + filled, size - filled, offset + off_t(filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        filled += size_t(n);
    }
    return ssize_t(filled);
}

int WriteAll(int fd, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const ssize_t n = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress and no errno: without this the loop could spin forever.
        if (n == 0) return EIO;
        bytes = bytes.sliced(n);
    }
    return 0;
}

int PwriteAll(int fd, QByteArrayView bytes, off_t offset) {
    while (!bytes.isEmpty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), size_t(bytes.size()), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes = bytes.sliced(n);
        offset += n;
    }
    return 0;
}

// "a" gives ".", "/a" gives "/" and "/a/b" gives "/a", so the result can be opened as a folder.
QByteArray DirectoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    if (slash == 0) return "/";
    return path.first(slash);
}

}  // namespace files::posix
