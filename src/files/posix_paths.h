#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace files::posix {

// open(2), retried on EINTR; -1 with errno set on failure.
int Open(const QByteArray& path, int flags, mode_t mode = 0);

// The folder part of `path` ("." when it has none).
QByteArray DirectoryOf(const QByteArray& path);

}  // namespace files::posix
