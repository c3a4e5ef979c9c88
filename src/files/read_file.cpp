/*
 * Reads a regular file whole into memory: the buffer is sized from fstat, filled by repeated reads
 * and cut to what arrived, and a failed fstat or read throws.
 */
#include "files/read_file.h"

#include "files/error.h"
#include "files/native_name.h"
#include "files/open_file.h"
#include "files/posix_io.h"

#include <QScopeGuard>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

[[noreturn]] void Fail(const QString& path, int error) {
    throw Error(Access::Read, path, Cause::System, error);
}

}  // namespace

QByteArray ReadRegularFile(const QString& path) {
    const int fd = OpenForReading(NativePath(path), path, Accept::RegularOnly);
    // Closes the descriptor on every way out, also when Fail throws.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail(path, errno);

    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat; read on until its end.
            char probe;
            const ssize_t n = posix::ReadSome(fd, &probe, 1);
            if (n == 0) break;
            if (n < 0) Fail(path, errno);
            // With 10 bytes filled, the probed byte lands at index 10, room for 65536 more
            // follows, and filled becomes 11.
            bytes.append(probe);
            bytes.resize(bytes.size() + 64 * 1024);
            filled += 1;
            continue;
        }
        // At least one byte of room is left here, so 0 means the end, not a full buffer.
        const ssize_t n = posix::ReadSome(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (n < 0) Fail(path, errno);
        if (n == 0) break;
        filled += n;
    }
    bytes.truncate(filled);
    return bytes;
}

}  // namespace files
