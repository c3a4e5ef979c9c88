#include "pipe_size.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace cli {

namespace {

// The most a pipe may be given, 0 when it cannot be known.
int PipeMaxSize() {
    int size = 0;
    if (std::FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "re")) {
        if (std::fscanf(limit, "%d", &size) != 1) size = 0;
        std::fclose(limit);
    }
    return size;
}

}  // namespace

bool EnlargePipe(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return false;
    static const int most = PipeMaxSize();
    if (most > ::fcntl(fd, F_GETPIPE_SZ)) ::fcntl(fd, F_SETPIPE_SZ, most);
    return true;
}

}  // namespace cli
