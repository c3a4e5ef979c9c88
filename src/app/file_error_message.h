#pragma once

#include <QString>

namespace charset {
class Error;
}
namespace files {
class Error;
}

// The window's message for a failure of a text file, exactly as its error box shows it
// (before the box's own full stop); paths are shown made absolute.
QString WindowMessage(const files::Error& error);
QString WindowMessage(const charset::Error& error);
