#pragma once

// Standard input, output and error as the caller left them. One closed at start must not be
// taken by the next file the program opens (Qt's own descriptors, an input, the output
// file), which would then be read or written as if it were standard input or output.
namespace cli {

// Holds each of descriptors 0–2 that is closed with /dev/null. Call first thing in main,
// before anything opens a descriptor.
void HoldClosedStandardDescriptors();

// Whether descriptor `fd` (0–2) was closed at start: using it fails with EBADF, as it would
// have without the stand-in.
bool WasClosedAtStart(int fd);

}  // namespace cli
