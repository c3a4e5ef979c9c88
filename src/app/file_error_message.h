#pragma once

#include <QString>

#include <exception>
#include <optional>

// The window's message for a failure of a text file, whichever layer found it (files::Error,
// charset::Error), exactly as its error box shows it (before the box's own full stop);
// paths are shown made absolute. Nothing for any other failure: the one place that tells
// the two apart.
std::optional<QString> FileFailureMessage(const std::exception_ptr& failure);
