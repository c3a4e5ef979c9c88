/*
 * Decides from the arguments and the environment whether the window may start, and otherwise
 * prints an answer and gives an exit status. AnswerCommandLine has JudgeCommandLine sort the
 * arguments into a request, then asks DisplayToOpen about a display if a window is wanted. Only
 * when an answer is due does it create a QCoreApplication, so that on the way to the window argc
 * and argv reach the later application object as they came.
 */
#include "command_line.h"

#include "app_info.h"

#include "i18n/translations.h"
#include "charset/file_name.h"
#include "charset/system_text.h"
#include "files/posix_io.h"

#include <QCoreApplication>

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 platform): those that take
// a value, as "-name value" or "-name=value", and those that stand alone. Either may be
// written with one dash or two.
constexpr std::array kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "title", "icon", "name", "style", "stylesheet",
    "qmljsdebugger",
};
constexpr std::array kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The comparison is exact and respects case, so abbreviated option names do not match.
template <std::size_t N>
bool OneOf(std::string_view name, const std::array<const char*, N>& names) {
    for (const char* known : names)
        if (name == known) return true;
    return false;
}

void Print(int fd, const QString& text) {
    files::posix::WriteAll(fd, charset::ForTerminal(text));
}

}  // namespace

// Walks the arguments once. Help outranks version in either order, but an argument that is not
// taken ends the walk and outranks both: "--version --help" gives Help, "--help notes.txt" gives
// Refused with "notes.txt".
CommandLineRequest JudgeCommandLine(const std::vector<std::string_view>& arguments) {
    using Kind = CommandLineRequest::Kind;
    CommandLineRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            request.kind = Kind::Help;
            continue;
        }
        if (argument == "--version") {
            if (request.kind != Kind::Help) request.kind = Kind::Version;
            continue;
        }
        std::string_view name = argument;
        // "-style" and "--style" both become "style". A lone "-" is kept whole and then refused,
        // since an option needs more than one character.
        if (name.size() > 1 && name[0] == '-') name.remove_prefix(name.size() > 2 && name[1] == '-' ? 2 : 1);
        const std::size_t equals = name.find('=');
        // With "=", only the part before it is looked up, and only among the options that take a
        // value: "-style=fusion" is known, "-reverse=1" is refused.
        const bool knownOption = argument.size() > 1 && argument[0] == '-' &&
                                 (equals != std::string_view::npos
                                      ? OneOf(name.substr(0, equals), kQtOptionsWithValue)
                                      : OneOf(name, kQtOptionsWithValue) || OneOf(name, kQtFlags));
        if (!knownOption) return {Kind::Refused, std::string(argument), false};
        // Without "=", equals is npos and substr gives the whole name.
        const std::string_view optionName = name.substr(0, equals);
        if (optionName == "platform" || optionName == "display") request.displayChosen = true;
        // The value that follows is Qt's, whatever it looks like.
        if (equals == std::string_view::npos && OneOf(name, kQtOptionsWithValue)) ++i;
    }
    // An option that lacks its value at the very end is accepted too: the extra step takes i past
    // the last index and the loop ends.
    return request;
}

// Checks only that a display is named, not that it can be reached.
bool DisplayToOpen(const CommandLineRequest& request) {
    if (request.displayChosen) return true;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset.
        if (value && *value) return true;
    }
    return false;
}

std::optional<int> AnswerCommandLine(int argc, char* argv[]) {
    // The views point into argv, so argv's strings must outlive them; the refused argument is
    // copied into the request as a string.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandLineRequest request = JudgeCommandLine(arguments);
    const bool window = request.kind == CommandLineRequest::Kind::Window;
    if (window && DisplayToOpen(request)) return std::nullopt;
    // Needs no display, unlike the window's application object, but gives the translations
    // something to be installed in, so it has to come before the first translated text. It keeps a
    // reference to argc, here the function's own parameter, which outlives it.
    QCoreApplication app(argc, argv);
    i18n::InstallTranslations(app);
    const QString program = QStringLiteral("mazeko");
    if (window) {
        // As over ssh without -X. Qt would name its plugins and advise reinstalling.
        Print(STDERR_FILENO,
              QStringLiteral("%1: %2\n")
                  .arg(program, QCoreApplication::translate(
                                    "mazeko",
                                    "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in a "
                                    "desktop session or over ssh -X, or translate in a terminal with mazeko-cli")));
        return 1;
    }
    // Help and version go to standard output with status 0, so they can be piped; the complaints
    // go to standard error.
    switch (request.kind) {
    case CommandLineRequest::Kind::Help:
        Print(STDOUT_FILENO,
              QCoreApplication::translate("mazeko", "Usage: %1 [--help] [--version]").arg(program) +
                  QLatin1Char('\n') +
                  QCoreApplication::translate(
                      "mazeko",
                      "Translates Japanese into Monyo-go and back, in a window.\n"
                      "It takes no files: open a text file from the File menu, or drop one onto the\n"
                      "upper text area. For scripts, use mazeko-cli.\n"
                      "\n"
                      "  -h, --help     show this help and exit\n"
                      "      --version  show the version and exit\n"
                      "Qt's own options work too, such as -style NAME, -platform NAME and -reverse.\n"
                      "\n"
                      "Keys in the window:\n"
                      "  Ctrl+Enter        Japanese to Monyo-go\n"
                      "  Ctrl+Shift+Enter  Monyo-go to Japanese\n"
                      "  Ctrl+Shift+X      swap the two text areas\n"
                      "  Ctrl+R            read the lower area aloud, or stop\n"
                      "  Ctrl+Z            undo (Ctrl+Shift+Z or Ctrl+Y: redo)\n"));
        return 0;
    case CommandLineRequest::Kind::Version:
        Print(STDOUT_FILENO, QStringLiteral("mazeko %1\n").arg(QString::fromLatin1(app_info::kVersion)));
        return 0;
    // Only Refused goes on past the switch, because Window has returned by now either way.
    case CommandLineRequest::Kind::Refused:
    case CommandLineRequest::Kind::Window:
        break;
    }
    const QString shown = charset::ShownName(QByteArray::fromStdString(request.refused));
    // "-foo" is reported as an unknown option, "notes.txt" as a file the window does not take. A
    // lone "-" falls under the second, being too short for an option.
    const QString reason =
        request.refused.size() > 1 && request.refused[0] == '-'
            ? QCoreApplication::translate("mazeko", "unknown option '%1'").arg(shown)
            : QCoreApplication::translate("mazeko", "'%1': the window takes no file; open it from the File menu")
                  .arg(shown);
    Print(STDERR_FILENO, QStringLiteral("%1: %2\n").arg(program, reason) +
                             QCoreApplication::translate("mazeko", "Try '%1 --help' for more information.")
                                 .arg(program) +
                             QLatin1Char('\n'));
    // Differs from the 1 for a missing display, so a caller can tell a wrong command line from a
    // session without one.
    return 2;
}
