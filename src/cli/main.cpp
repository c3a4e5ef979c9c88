#include "error_text.h"
#include "filter.h"
#include "options.h"
#include "standard_descriptors.h"

#include "engine/scan_kernels.h"
#include "i18n/translations.h"
#include "reading/kanji_reader.h"
#include "textfile/atomic_file.h"
#include "textfile/charset.h"
#include "textfile/encode.h"
#include "textfile/error.h"
#include "textfile/interrupt_cleanup.h"
#include "textfile/messages.h"
#include "textfile/open_file.h"
#include "textfile/posix_io.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Print(int fd, const QString& text) {
    textfile::posix::WriteAll(fd, textfile::EncodeReplacing(text, textfile::LocaleCharset()));
}

// One line: "mazeko-cli: message".
void Complain(const QString& message) { Print(STDERR_FILENO, QStringLiteral("mazeko-cli: %1\n").arg(message)); }

// "mazeko-cli: FILE: reason".
void Complain(const textfile::Error& error) { Complain(cli::ErrorLine(error)); }

class StandardOutput : public cli::Sink {
public:
    void Write(QByteArrayView bytes) override {
        const int error =
            cli::WasClosedAtStart(STDOUT_FILENO) ? EBADF : textfile::posix::WriteAll(STDOUT_FILENO, bytes);
        if (error)
            throw cli::OutputError(textfile::Error(textfile::Access::Write,
                                                   QCoreApplication::translate("mazeko-cli", "standard output"),
                                                   textfile::Cause::System, {.errorNumber = error}));
    }
};

class OutputFile : public cli::Sink {
public:
    OutputFile(const QByteArray& path, const QString& shown) : file_(path, shown) {}
    void Write(QByteArrayView bytes) override {
        try {
            file_.Write(bytes);
        } catch (const textfile::Error& e) {
            throw cli::OutputError(e);
        }
    }
    void Commit() { file_.Commit(); }

private:
    textfile::AtomicFile file_;
};

// A FIFO, a terminal or a device named by -o: written into as it goes, as `>` writes
// into it. There is no old content to keep and nothing a rename could replace.
class OutputStream : public cli::Sink {
public:
    OutputStream(textfile::posix::UniqueFd fd, QString shown) : fd_(std::move(fd)), shown_(std::move(shown)) {}
    void Write(QByteArrayView bytes) override {
        if (const int error = textfile::posix::WriteAll(fd_.get(), bytes))
            throw cli::OutputError(
                textfile::Error(textfile::Access::Write, shown_, textfile::Cause::System, {.errorNumber = error}));
    }

private:
    textfile::posix::UniqueFd fd_;
    QString shown_;
};

// The output named by -o, opened for writing when it is something other than a regular
// file, a folder or a new name (those take the temporary file and the rename).
std::unique_ptr<OutputStream> OpenOutputStream(const QByteArray& path, const QString& shown) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return nullptr;
    textfile::posix::UniqueFd fd(::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw textfile::Error(textfile::Access::Write, shown, textfile::Cause::System, {.errorNumber = errno});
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
    const QByteArray inputCharset = options.fromCode.isEmpty() ? textfile::LocaleCharset() : options.fromCode;
    const QByteArray outputCharset = options.toCode.isEmpty() ? textfile::LocaleCharset() : options.toCode;
    std::unique_ptr<OutputFile> outputFile;
    std::unique_ptr<OutputStream> outputStream;
    StandardOutput standardOutput;
    std::optional<struct stat> outputToWatch;
    if (!options.output.isEmpty() && options.output != "-") {
        const QString shown = textfile::messages::ShownName(options.output);
        outputStream = OpenOutputStream(options.output, shown);
        if (!outputStream) {
            textfile::interrupt_cleanup::Install();
            outputFile = std::make_unique<OutputFile>(options.output, shown);
        }
    } else {
        // An output file is a new file until its commit, so only standard output can be an input.
        outputToWatch = RegularOutputFile();
    }
    cli::Sink& sink = outputFile     ? static_cast<cli::Sink&>(*outputFile)
                      : outputStream ? static_cast<cli::Sink&>(*outputStream)
                                     : standardOutput;
    cli::Output output(outputCharset, sink);

    const QList<QByteArray> inputs = options.inputs.isEmpty() ? QList<QByteArray>{"-"} : options.inputs;
    bool failed = false;
    for (const QByteArray& input : inputs) {
        // Like cat: a bad input is reported and the others still go through.
        try {
            const bool standardInput = input == "-";
            const QString shown = standardInput ? QCoreApplication::translate("mazeko-cli", "standard input")
                                                : textfile::messages::ShownName(input);
            textfile::posix::UniqueFd owned;
            if (!standardInput) owned.reset(textfile::OpenForReading(input, shown, textfile::Accept::RegularOrFifo));
            if (standardInput && cli::WasClosedAtStart(STDIN_FILENO))
                throw cli::ReadError(shown, EBADF);
            const int fd = standardInput ? STDIN_FILENO : owned.get();
            if (IsSameFile(fd, outputToWatch))
                throw textfile::Error(textfile::Access::Read, shown, textfile::Cause::SameAsOutput);
            cli::TranslateStream(fd, shown, options.reverse, inputCharset, output, {.kana = kana.get()});
        } catch (const cli::OutputError&) {
            throw;
        } catch (const textfile::Error& e) {
            Complain(e);
            failed = true;
        }
    }
    output.Finish();
    // An output file is all or nothing: after a failed input it is not written at all.
    if (outputFile && !failed) outputFile->Commit();
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    cli::HoldClosedStandardDescriptors();
    // For the translators, which follow LC_MESSAGES; it also takes the locale from the
    // environment, as the charset needs.
    QCoreApplication app(argc, argv);
    i18n::InstallTranslations(app);
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) arguments << QByteArray(argv[i]);

    const cli::Command command = cli::ParseArguments(arguments);
    // A path forced by name must exist here: a silent fallback would mislead a benchmark.
    if (const char* forced = std::getenv("MAZEKO_SCAN"); forced && *forced && !engine::detail::FindScanKernel(forced)) {
        QStringList names;
        for (const auto& kernel : engine::detail::AvailableScanKernels()) names << QString::fromLatin1(kernel.name);
        Complain(QCoreApplication::translate("mazeko-cli", "MAZEKO_SCAN: no scan path '%1' on this CPU (it has: %2)")
                     .arg(QString::fromLocal8Bit(forced), names.join(QStringLiteral(", "))));
        return 2;
    }
    if (std::holds_alternative<cli::ShowHelp>(command)) {
        Print(STDOUT_FILENO, cli::HelpText());
        return 0;
    }
    if (std::holds_alternative<cli::ShowVersion>(command)) {
        Print(STDOUT_FILENO, cli::VersionText());
        return 0;
    }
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
    } catch (const textfile::Error& e) {
        Complain(e);
    } catch (const std::bad_alloc&) {
        Complain(QCoreApplication::translate("mazeko-cli", "out of memory"));
    } catch (const reading::DictionaryMissing& e) {
        if (e.cause() == reading::DictionaryMissing::Cause::Unsupported) {
            QStringList supported;
            for (const std::string_view name : reading::kSupportedDictionaries)
                supported << QString::fromUtf8(name.data(), qsizetype(name.size()));
            Complain(QCoreApplication::translate("mazeko-cli",
                                                 "MeCab's dictionary keeps no readings that kanji can be read with (%1); "
                                                 "the dictionaries supported are %2")
                         .arg(QString::fromStdString(e.detail()), supported.join(QStringLiteral(", "))));
        } else {
            Complain(QCoreApplication::translate(
                         "mazeko-cli", "kanji cannot be read as kana without their dictionary (%1); install the package %2")
                         .arg(QString::fromStdString(e.detail()), QString::fromUtf8(reading::kDictionaryPackage)));
        }
    }
    return 1;
}
