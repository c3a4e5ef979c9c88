#pragma once

#include <QByteArray>

namespace files::interrupt_cleanup {

// The one temporary file to remove; call with the signals held, from any thread (the
// handler may run on another, and the path it reads stays until it is done).
void Track(const QByteArray& path);
void Untrack();

}  // namespace files::interrupt_cleanup
