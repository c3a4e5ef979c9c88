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
    bool displayChosen = false;  // -platform or -display was given
};

// The arguments after the program's name.
CommandLineRequest JudgeCommandLine(const std::vector<std::string_view>& arguments);

// Whether Qt has somewhere to show the window: a platform or display chosen on the command
// line or in QT_QPA_PLATFORM, or an X11 or Wayland display in the environment.
bool DisplayToOpen(const CommandLineRequest& request);

// `mazeko --help`, `mazeko --version`, an argument the window does not take and a missing
// display, answered before the window's application object exists, so that they need no
// display (Qt aborts when it finds none). The exit status, or nothing to start the window.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);
