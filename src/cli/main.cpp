#include "filter.h"
#include "options.h"

#include "textfile/atomic_file.h"
#include "textfile/charset.h"
#include "textfile/error.h"
#include "textfile/messages.h"
#include "textfile/open_file.h"

#include <QFile>
#include <QStringEncoder>

#include <cerrno>
#include <memory>
#include <new>
#include <unistd.h>

namespace {

const QString kStandardInput = QStringLiteral("標準入力");

void Print(int fd, const QString& text) {
    const QByteArray bytes = QStringEncoder(textfile::LocaleCharset().constData()).encode(text);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += n;
    }
}

// The shared open message ends in a blank meant for the window's error box.
void Complain(QString message) {
    while (message.endsWith(QLatin1Char(' '))) message.chop(1);
    Print(STDERR_FILENO, QStringLiteral("mazeko-cli: %1\n").arg(message));
}

class StandardOutput : public cli::Sink {
public:
    void Write(QByteArrayView bytes) override {
        while (!bytes.isEmpty()) {
            const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), std::size_t(bytes.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                throw cli::OutputError(QStringLiteral("標準出力: %1").arg(textfile::messages::SystemErrorText(errno)));
            bytes = bytes.sliced(n);
        }
    }
};

class OutputFile : public cli::Sink {
public:
    explicit OutputFile(const QString& path) : file_(path) {}
    void Write(QByteArrayView bytes) override {
        try {
            file_.Write(bytes);
        } catch (const textfile::Error& e) {
            throw cli::OutputError(QString::fromUtf8(e.what()));
        }
    }
    void Commit() { file_.Commit(); }

private:
    textfile::AtomicFile file_;
};

int Run(const cli::Options& options) {
    const QByteArray charset = textfile::LocaleCharset();
    std::unique_ptr<OutputFile> outputFile;
    StandardOutput standardOutput;
    if (!options.output.isEmpty()) outputFile = std::make_unique<OutputFile>(options.output);
    cli::Sink& sink = outputFile ? static_cast<cli::Sink&>(*outputFile) : standardOutput;

    const QStringList inputs = options.inputs.isEmpty() ? QStringList{QStringLiteral("-")} : options.inputs;
    bool failed = false;
    for (const QString& input : inputs) {
        // Like cat: a bad input is reported and the others still go through.
        try {
            if (input == QLatin1String("-")) {
                cli::TranslateStream(STDIN_FILENO, kStandardInput, options.reverse, charset, sink);
                continue;
            }
            const int fd = textfile::OpenForReading(input, textfile::Accept::RegularOrFifo);
            try {
                cli::TranslateStream(fd, input, options.reverse, charset, sink);
            } catch (...) {
                ::close(fd);
                throw;
            }
            ::close(fd);
        } catch (const cli::OutputError&) {
            throw;
        } catch (const textfile::Error& e) {
            Complain(QString::fromUtf8(e.what()));
            failed = true;
        }
    }
    // An output file is all or nothing: after a failed input it is not written at all.
    if (outputFile && !failed) outputFile->Commit();
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QFile::decodeName(argv[i]);

    const cli::Command command = cli::ParseArguments(arguments);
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
        Print(STDERR_FILENO, cli::UsageLine() + QStringLiteral("\n詳しくは 'mazeko-cli --help' を見てください。\n"));
        return 2;
    }
    try {
        return Run(std::get<cli::Options>(command));
    } catch (const textfile::Error& e) {
        Complain(QString::fromUtf8(e.what()));
    } catch (const std::bad_alloc&) {
        Complain(QStringLiteral("メモリが足りません"));
    }
    return 1;
}
