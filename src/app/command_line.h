#pragma once

#include <optional>

// `mazeko --help` and `mazeko --version`, answered before the window's application object
// exists, so that they need no display. The exit status, or nothing to start the window
// (every other argument is left to Qt, as before).
std::optional<int> AnswerCommandLine(int argc, char* argv[]);
