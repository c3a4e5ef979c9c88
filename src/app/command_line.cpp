#include "command_line.h"

#include "app_info.h"

#include "i18n/translations.h"
#include "textfile/charset.h"
#include "textfile/posix_io.h"

#include <QCoreApplication>
#include <QStringEncoder>

#include <cstring>
#include <unistd.h>

namespace {

void Print(const QString& text) {
    const QByteArray bytes = QStringEncoder(textfile::LocaleCharset().constData()).encode(text);
    textfile::posix::WriteAll(STDOUT_FILENO, bytes);
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char* argv[]) {
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        help |= std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        version |= std::strcmp(argv[i], "--version") == 0;
    }
    if (!help && !version) return std::nullopt;
    QCoreApplication app(argc, argv);
    i18n::InstallTranslations(app);
    if (help) {
        Print(QCoreApplication::translate("mazeko", "Usage: %1 [--help] [--version]").arg(QStringLiteral("mazeko")) +
              QLatin1Char('\n') +
              QCoreApplication::translate("mazeko",
                                          "Translates Japanese into Monyo-go and back, in a window.\n"
                                          "It takes no files or options: open a text file from the File menu, or drop\n"
                                          "one onto the upper text area. For scripts, use mazeko-cli.\n"
                                          "\n"
                                          "  -h, --help     show this help and exit\n"
                                          "      --version  show the version and exit\n"));
    } else {
        Print(QStringLiteral("mazeko %1\n").arg(QString::fromLatin1(app_info::kVersion)));
    }
    return 0;
}
