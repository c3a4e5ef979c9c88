#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the window's command line asks for. The window takes no file and no option of its
// own but --help and --version; Qt's standard options (-platform, -style, -reverse, ...)
// are left to Qt.
struct CommandLineRequest {
    enum class Kind { Window, Help, Version, Refused };
    Kind kind = Kind::Window;
    std::string refused;  // the first argument the window does not take
};

// The arguments after the program's name.
CommandLineRequest JudgeCommandLine(const std::vector<std::string_view>& arguments);

// `mazeko --help`, `mazeko --version` and an argument the window does not take, answered
// before the window's application object exists, so that they need no display. The exit
// status, or nothing to start the window.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);
