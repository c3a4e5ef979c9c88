#include "error_text.h"
#include "filter.h"
#include "options.h"
#include "pipe_size.h"
#include "standard_descriptors.h"

#include "charset/file_name.h"
#include "charset/locale_charset.h"
#include "charset/system_text.h"
#include "engine/scan_kernels.h"
#include "files/atomic_file.h"
#include "files/error.h"
#include "files/interrupt_cleanup.h"
#include "files/open_file.h"
#include "files/posix_io.h"
#include "i18n/translations.h"
#include "reading/kanji_reader.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

// How the filter fails is written down in README.md beside this file.

namespace {

// Writes the text in the locale's charset; the errno value of a failed write, or 0.
int Print(int fd, const QString& text) noexcept {
    if (cli::WasClosedAtStart(fd)) return EBADF;
    try {
        return files::posix::WriteAll(fd, charset::ForTerminal(text));
    } catch (...) {
        return ENOMEM;
    }
}

// One line: "mazeko-cli: message". A standard error that cannot take it leaves nothing to
// say it with; the exit status, which is never 0 after a complaint, still tells.
void Complain(const QString& message) noexcept {
    try {
        Print(STDERR_FILENO, QStringLiteral("mazeko-cli: %1\n").arg(message));
    } catch (...) {
    }
}

// The failure on its way out, as one line; `subject` names what failed when the
// exception itself does not.
void Complain(std::exception_ptr failure, const QString& subject = {}) noexcept {
    Complain(cli::FailureLine(std::move(failure), subject));
}

QString StandardOutputName() { return QCoreApplication::translate("mazeko-cli", "standard output"); }

// Help and version: standard output that cannot take them is a failure too, as for cat.
int PrintResult(const QString& text) {
    if (const int error = Print(STDOUT_FILENO, text)) {
        Complain(std::make_exception_ptr(
            files::Error(files::Access::Write, StandardOutputName(), files::Cause::System, error)));
        return 1;
    }
    return 0;
}

class StandardOutput : public cli::Sink {
public:
    void Write(QByteArrayView bytes) override {
        const int error =
            cli::WasClosedAtStart(STDOUT_FILENO) ? EBADF : files::posix::WriteAll(STDOUT_FILENO, bytes);
        if (error)
            throw cli::OutputError(files::Error(files::Access::Write, StandardOutputName(), files::Cause::System, error));
    }
};

class OutputFile : public cli::Sink {
public:
    OutputFile(const QByteArray& path, const QString& shown) : file_(path, shown) {}
    void Write(QByteArrayView bytes) override {
        try {
            file_.Write(bytes);
        } catch (const files::Error& e) {
            throw cli::OutputError(e);
        }
    }
    void Commit() { file_.Commit(); }

private:
    files::AtomicFile file_;
};

// A FIFO, a terminal or a device named by -o: written into as it goes, as `>` writes
// into it. There is no old content to keep and nothing a rename could replace.
class OutputStream : public cli::Sink {
public:
    OutputStream(files::posix::UniqueFd fd, QString shown) : fd_(std::move(fd)), shown_(std::move(shown)) {}
    int fd() const { return fd_.get(); }
    void Write(QByteArrayView bytes) override {
        if (const int error = files::posix::WriteAll(fd_.get(), bytes))
            throw cli::OutputError(files::Error(files::Access::Write, shown_, files::Cause::System, error));
    }

private:
    files::posix::UniqueFd fd_;
    QString shown_;
};

// The output named by -o, opened for writing when it is something other than a regular
// file, a folder or a new name (those take the temporary file and the rename).
std::unique_ptr<OutputStream> OpenOutputStream(const QByteArray& path, const QString& shown) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return nullptr;
    files::posix::UniqueFd fd(::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw files::Error(files::Access::Write, shown, files::Cause::System, errno);
    // Replaced by a regular file in the meantime: that one is saved as any other.
    if (::fstat(fd.get(), &info) != 0 || S_ISREG(info.st_mode)) return nullptr;
    return std::make_unique<OutputStream>(std::move(fd), shown);
}

// The regular file standard output appends to or overwrites, if it is one: reading it as
// an input would feed the output back into itself and grow it without end.
std::optional<struct stat> RegularOutputFile() {
    struct stat info {};
    if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info;
}

bool IsSameFile(int fd, const std::optional<struct stat>& output) {
    struct stat info {};
    return output && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == output->st_dev &&
           info.st_ino == output->st_ino;
}

int Run(const cli::Options& options) {
    // Loaded first: without its dictionary nothing is read or written.
    const std::unique_ptr<reading::KanjiReader> kana = options.kana ? std::make_unique<reading::KanjiReader>() : nullptr;
    const QByteArray inputCharset = options.fromCode.isEmpty() ? charset::LocaleCharset() : options.fromCode;
    const QByteArray outputCharset = options.toCode.isEmpty() ? charset::LocaleCharset() : options.toCode;
    std::unique_ptr<OutputFile> outputFile;
    std::unique_ptr<OutputStream> outputStream;
    StandardOutput standardOutput;
    std::optional<struct stat> outputToWatch;
    if (!options.output.isEmpty() && options.output != "-") {
        const QString shown = charset::ShownName(options.output);
        outputStream = OpenOutputStream(options.output, shown);
        if (!outputStream) {
            files::interrupt_cleanup::Install();
            outputFile = std::make_unique<OutputFile>(options.output, shown);
        }
    } else {
        // An output file is a new file until its commit, so only standard output can be an input.
        outputToWatch = RegularOutputFile();
    }
    // A pipe's reader gets the translation a megabyte at a time, not 64 KiB.
    const bool pipeOutput = !outputFile && cli::EnlargePipe(outputStream ? outputStream->fd() : STDOUT_FILENO);
    cli::Sink& sink = outputFile     ? static_cast<cli::Sink&>(*outputFile)
                      : outputStream ? static_cast<cli::Sink&>(*outputStream)
                                     : standardOutput;
    cli::Output output = cli::OpenOutput(
        outputCharset, sink,
        outputFile || outputStream ? charset::ShownName(options.output) : StandardOutputName());

    const QList<QByteArray> inputs = options.inputs.isEmpty() ? QList<QByteArray>{"-"} : options.inputs;
    bool failed = false;
    for (const QByteArray& input : inputs) {
        // Like cat: a bad input is reported and the others still go through, whatever
        // failed; only the output's failure ends the run.
        const bool standardInput = input == "-";
        QString shown = standardInput ? QCoreApplication::translate("mazeko-cli", "standard input")
                                      : QString::fromUtf8(input);
        try {
            if (!standardInput) shown = charset::ShownName(input);
            files::posix::UniqueFd owned;
            if (!standardInput) owned.reset(files::OpenForReading(input, shown, files::Accept::RegularOrFifo));
            if (standardInput && cli::WasClosedAtStart(STDIN_FILENO))
                throw cli::ReadError(shown, EBADF);
            const int fd = standardInput ? STDIN_FILENO : owned.get();
            if (IsSameFile(fd, outputToWatch))
                throw cli::SameAsOutputError(shown);
            cli::TranslateStream(fd, shown, options.reverse, inputCharset, output,
                                 {.kana = kana.get(), .pipeOutput = pipeOutput});
        } catch (const cli::OutputError&) {
            throw;
        } catch (...) {
            Complain(std::current_exception(), shown);
            failed = true;
        }
    }
    output.Finish();
    // An output file is all or nothing: after a failed input it is not written at all.
    if (outputFile && !failed) outputFile->Commit();
    return failed ? 1 : 0;
}

int Main(int argc, char* argv[]) {
    cli::HoldClosedStandardDescriptors();
    // For the translators, which follow LC_MESSAGES; it also takes the locale from the
    // environment, as the charset needs.
    QCoreApplication app(argc, argv);
    i18n::InstallTranslations(app);
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) arguments << QByteArray(argv[i]);

    cli::Command command;
    try {
        command = cli::ParseArguments(arguments);
    } catch (...) {
        // A charset name checked without a descriptor or memory to check it with.
        Complain(std::current_exception());
        return 1;
    }
    // A path forced by name must exist here: a silent fallback would mislead a benchmark.
    if (const char* forced = std::getenv("MAZEKO_SCAN"); forced && *forced && !engine::FindScanKernel(forced)) {
        QStringList names;
        for (const auto& kernel : engine::AvailableScanKernels()) names << QString::fromLatin1(kernel.name);
        Complain(QCoreApplication::translate("mazeko-cli", "MAZEKO_SCAN: no scan path '%1' on this CPU (it has: %2)")
                     .arg(QString::fromLocal8Bit(forced), names.join(QStringLiteral(", "))));
        return 2;
    }
    if (std::holds_alternative<cli::ShowHelp>(command)) return PrintResult(cli::HelpText());
    if (std::holds_alternative<cli::ShowVersion>(command)) return PrintResult(cli::VersionText());
    if (const auto* error = std::get_if<cli::UsageError>(&command)) {
        Complain(error->message);
        Print(STDERR_FILENO, cli::UsageLine() + QLatin1Char('\n') +
                                 QCoreApplication::translate("mazeko-cli", "Try '%1 --help' for more information.")
                                     .arg(QStringLiteral("mazeko-cli")) +
                                 QLatin1Char('\n'));
        return 2;
    }
    try {
        return Run(std::get<cli::Options>(command));
    } catch (...) {
        // The output's failure, the dictionary's, or one that no input owns.
        Complain(std::current_exception());
    }
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        return Main(argc, argv);
    } catch (...) {
        // Start-up itself failed (Qt, the translations, the arguments' copies): no words can
        // be counted on, so plain ones.
        static constexpr char kLine[] = "mazeko-cli: unexpected failure\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
        return 1;
    }
}
