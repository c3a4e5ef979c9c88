#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

#include <utility>

// Thin, EINTR-safe wrappers over the POSIX calls that the file code and the filter need:
// each says its own failure (a count or -1 with errno set, or the errno value itself), so
// that callers can word the failure themselves.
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

// Reads up to `size` bytes; the count (0 at the end) or -1 with errno set.
ssize_t ReadSome(int fd, char* buffer, size_t size);

// Reads `size` bytes from `offset`, fewer only at the end of the file; the count or -1
// with errno set.
ssize_t PreadAll(int fd, char* buffer, size_t size, off_t offset);

// Writes every byte. A short count is retried, so a full disk ends in ENOSPC, not in a
// silent loss.
int WriteAll(int fd, QByteArrayView bytes);
int PwriteAll(int fd, QByteArrayView bytes, off_t offset);

}  // namespace files::posix
