#pragma once

#include <QByteArray>
#include <QString>

namespace files {

// Every byte of a regular file. Anything else (a folder, FIFO, device or socket) is
// refused at once instead of blocking or reading forever. Throws files::Error with the
// open message; std::bad_alloc when the file does not fit in memory.
QByteArray ReadRegularFile(const QString& path);

}  // namespace files
