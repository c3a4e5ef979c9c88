#pragma once

namespace cli {

// Gives a pipe the largest buffer an unprivileged process may ask for
// (/proc/sys/fs/pipe-max-size), so that the writer and the reader take turns a megabyte at a
// time rather than 64 KiB. Anything but a pipe, a pipe already as large, and a refusal (the
// user's pipes already hold all the kernel allows them) keep what they have. Returns
// whether `fd` is a pipe.
bool EnlargePipe(int fd);

}  // namespace cli
