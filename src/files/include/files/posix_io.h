#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

#include <utility>

// Thin, EINTR-safe wrappers over the POSIX calls the file code needs. Each returns 0 or
// the errno value, so that callers can word the failure themselves.
namespace files::posix {

// Owns a file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// open(2), retried on EINTR; -1 with errno set on failure.
int Open(const QByteArray& path, int flags, mode_t mode = 0);

// Reads up to `size` bytes; the count (0 at the end) or -1 with errno set.
ssize_t ReadSome(int fd, char* buffer, size_t size);

// Reads `size` bytes from `offset`, fewer only at the end of the file; the count or -1
// with errno set.
ssize_t PreadAll(int fd, char* buffer, size_t size, off_t offset);

// Writes every byte. A short count is retried, so a full disk ends in ENOSPC, not in a
// silent loss.
int WriteAll(int fd, QByteArrayView bytes);
int PwriteAll(int fd, QByteArrayView bytes, off_t offset);

// The folder part of `path` ("." when it has none) and the last part.
QByteArray DirectoryOf(const QByteArray& path);
QByteArray BaseNameOf(const QByteArray& path);

}  // namespace files::posix
