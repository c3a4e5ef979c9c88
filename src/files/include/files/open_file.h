#pragma once

#include <QByteArray>
#include <QString>

namespace files {

enum class Accept {
    RegularOnly,     // a file read whole
    RegularOrFifo,   // a stream read to its end
};

// Opens the exact bytes of a name for reading without ever blocking on a FIFO that has no
// writer yet, and refuses what `accept` does not allow (a folder, a device, a socket).
// Returns the file descriptor, which the caller closes. Throws files::Error (Access::Read)
// naming the file as `shown`.
int OpenForReading(const QByteArray& name, const QString& shown, Accept accept);

}  // namespace files
