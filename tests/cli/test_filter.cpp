#include "strict_decode_reference.h"
#include "test_support.h"
#include "error_text.h"
#include "filter.h"
#include "options.h"
#include "engine/engine.h"
#include "engine/scan_kernels.h"
#include "charset/decode.h"
#include "charset/encode.h"
#include "charset/error.h"
#include "files/error.h"
#include "reading/kanji_reader.h"

#include <QRandomGenerator>

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "files/posix_io.h"

using namespace test_support;

Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// The reason of the file failure being handled, in the filter's words.
QString CurrentFailureReason() {
    return cli::FileFailureOf(std::current_exception()).value_or(cli::FileFailure{{}, "<another failure>"}).reason;
}

class Collect : public cli::Sink {
public:
    void Write(QByteArrayView bytes) override { bytes_.append(bytes); }
    QByteArray bytes_;
};


struct Translated {
    QByteArray bytes;
    QString error;  // the reason, if the input failed
};

Translated TranslateFileWith(const QByteArray& content, bool reverse, const QByteArray& charset,
                             const cli::StreamOptions& options) {
    QTemporaryFile file;
    if (!file.open()) return {"<no file>", {}};
    file.write(content);
    file.flush();
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
    Collect sink;
    Translated result;
    try {
        cli::TranslateStream(fd, file.fileName(), reverse, charset, sink, options);
    } catch (...) {
        result.error = CurrentFailureReason();
    }
    ::close(fd);
    result.bytes = sink.bytes_;
    return result;
}

QByteArray TranslateFile(const QByteArray& content, bool reverse, const QByteArray& charset,
                         qsizetype pieceSize = 64 * 1024) {
    cli::StreamOptions options;
    options.pieceSize = pieceSize;
    const Translated result = TranslateFileWith(content, reverse, charset, options);
    if (!result.error.isEmpty()) throw std::runtime_error(result.error.toStdString());
    return result.bytes;
}

// A pipe that a thread of its own fills, `slices` at a time (the last runs to the end), so
// that the reading side sees the text arrive in pieces; closed once all is written.
class FilledPipe {
public:
    FilledPipe(QByteArray content, std::vector<qsizetype> slices) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        read_ = ends[0];
        writer_ = std::thread([content = std::move(content), slices = std::move(slices), fd = ends[1]] {
            qsizetype at = 0;
            for (std::size_t k = 0; at < content.size(); ++k) {
                const qsizetype n = k < slices.size() ? std::min(slices[k], content.size() - at) : content.size() - at;
                if (files::posix::WriteAll(fd, QByteArrayView(content).sliced(at, n)) != 0) break;
                at += n;
            }
            ::close(fd);
        });
    }
    ~FilledPipe() {
        if (writer_.joinable()) writer_.join();
        if (read_ >= 0) ::close(read_);
    }
    int fd() const { return read_; }

private:
    int read_ = -1;
    std::thread writer_;
};

// Takes the output from any thread; what it holds can be looked at meanwhile.
class SharedSink : public cli::Sink {
public:
    void Write(QByteArrayView bytes) override {
        std::lock_guard lock(mutex_);
        bytes_.append(bytes);
    }
    QByteArray bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::mutex mutex_;
    QByteArray bytes_;
};

// Starts threads, counting them, or refuses every one as a process limit would.
std::function<std::thread(std::function<void()>)> ThreadStarter(bool toBeHad, int& started) {
    return [toBeHad, &started](std::function<void()> job) -> std::thread {
        if (!toBeHad) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        ++started;
        return std::thread(std::move(job));
    };
}

Translated TranslatePipeWith(const QByteArray& content, const std::vector<qsizetype>& slices, bool reverse,
                             const cli::StreamOptions& options) {
    FilledPipe pipe(content, slices);
    SharedSink sink;
    Translated result;
    try {
        cli::TranslateStream(pipe.fd(), QStringLiteral("in"), reverse, "UTF-8", sink, options);
    } catch (...) {
        result.error = CurrentFailureReason();
    }
    result.bytes = sink.bytes();
    return result;
}

}  // namespace

class FilterTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void longInput_matchesWholeText_data();
    void longInput_matchesWholeText();
    void randomBytes_anyPieceSize_matchWholeText_data();
    void randomBytes_anyPieceSize_matchWholeText();
    void threads_matchOneThread_data();
    void threads_matchOneThread();
    void threads_outputFailure_endsTheWriting();
    void threads_longStretchesWithoutAscii();
    void threads_notAllToBeHad_goOnWithThoseThereAre_data();
    void threads_notAllToBeHad_goOnWithThoseThereAre();
    void threads_fileChangedUnderThem_data();
    void threads_fileChangedUnderThem();
    void readAhead_matchesOneThread_data();
    void readAhead_matchesOneThread();
    void readAhead_answersEachLineAtOnce();
    void readAhead_outputFailure_doesNotWaitForInput();
    void kanaThreads_matchOneThread_data();
    void kanaThreads_matchOneThread();
    void converterOpen_withoutDescriptors_isThatInputsFailure();
    void failureLine_wordsEveryKind_data();
    void failureLine_wordsEveryKind();
};

void FilterTest::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("inputs");
    QTest::newRow("nothing") << QStringList{} << "run" << false << "" << QStringList{};
    QTest::newRow("reverse with files") << QStringList{"--reverse", "a", "-", "b"} << "run" << true << "" << QStringList{"a", "-", "b"};
    QTest::newRow("short reverse and output") << QStringList{"-r", "-o", "out.txt", "in"} << "run" << true << "out.txt" << QStringList{"in"};
    QTest::newRow("long output with =") << QStringList{"--output=o", "x"} << "run" << false << "o" << QStringList{"x"};
    QTest::newRow("files after --") << QStringList{"--", "--reverse"} << "run" << false << "" << QStringList{"--reverse"};
    QTest::newRow("help") << QStringList{"--help"} << "help" << false << "" << QStringList{};
    QTest::newRow("version") << QStringList{"--version"} << "version" << false << "" << QStringList{};
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "usage" << false << "" << QStringList{};
    QTest::newRow("output without name") << QStringList{"-o"} << "usage" << false << "" << QStringList{};
    QTest::newRow("two outputs") << QStringList{"-o", "a", "-o", "b"} << "usage" << false << "" << QStringList{};
}

void FilterTest::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, kind);
    QFETCH(bool, reverse);
    QFETCH(QString, output);
    QFETCH(QStringList, inputs);
    QList<QByteArray> bytes{"mazeko-cli"};
    for (const QString& argument : arguments) bytes << argument.toUtf8();
    const cli::Command command = cli::ParseArguments(bytes);
    if (kind == "help") {
        QVERIFY(std::holds_alternative<cli::ShowHelp>(command));
        return;
    }
    if (kind == "version") {
        QVERIFY(std::holds_alternative<cli::ShowVersion>(command));
        return;
    }
    if (kind == "usage") {
        QVERIFY(std::holds_alternative<cli::UsageError>(command));
        QVERIFY(!std::get<cli::UsageError>(command).message.isEmpty());
        return;
    }
    const auto* options = std::get_if<cli::Options>(&command);
    QVERIFY(options);
    QCOMPARE(options->reverse, reverse);
    QCOMPARE(options->output, output.toUtf8());
    QList<QByteArray> inputBytes;
    for (const QString& input : inputs) inputBytes << input.toUtf8();
    QCOMPARE(options->inputs, inputBytes);
}

// Several read pieces long, with the tricky pairs at every offset, so that piece edges
// fall inside UTF-8 sequences and between kana and what follows them.
void FilterTest::longInput_matchesWholeText_data() {
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QByteArray>("mark");
    QTest::newRow("forward, utf-8") << false << QByteArray();
    QTest::newRow("reverse, utf-8 mark") << true << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("forward, utf-16le") << false << QByteArray("\xFF\xFE");
}

void FilterTest::longInput_matchesWholeText() {
    QFETCH(bool, reverse);
    QFETCH(QByteArray, mark);
    QString text;
    const QString unit = QStringLiteral("きゃかばッバァ😀ー\r\na");
    for (int i = 0; text.size() < 700000; ++i) {
        QString prefix = unit.left(i % unit.size());
        if (!prefix.isEmpty() && prefix.back().isHighSurrogate()) prefix.chop(1);
        text += prefix + unit;
    }
    QByteArray content = mark;
    if (mark == "\xFF\xFE")
        content.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    else
        content += text.toUtf8();

    const QString expected = QString::fromStdU16String(reverse ? engine::TranslateBJ(U16(text)) : engine::TranslateJB(U16(text)));
    const QByteArray out = TranslateFile(content, reverse, "UTF-8");
    QVERIFY(out == expected.toUtf8());
}

void FilterTest::randomBytes_anyPieceSize_matchWholeText_data() {
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QByteArray>("charset");
    QTest::newRow("utf-8 locale, bytes translated as bytes") << QByteArray() << QByteArray("UTF-8");
    QTest::newRow("utf-8 mark, strict") << QByteArray("\xEF\xBB\xBF") << QByteArray("UTF-8");
    QTest::newRow("shift_jis locale, decoded") << QByteArray() << QByteArray("Shift_JIS");
}

// Whatever the bytes, valid or not, and however they are read, the output is the whole
// file decoded, translated and encoded; or an error exactly when a strict decode fails,
// naming the offset where it fails.
void FilterTest::randomBytes_anyPieceSize_matchWholeText() {
    QFETCH(QByteArray, mark);
    QFETCH(QByteArray, charset);
    const QList<QByteArray> pieces = {"a", "\n", "か", "き", "ゃ", "ば", "ッ", "ー", "漢", "😀", "é", "\xE3", "\x81",
                                      "\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE0\x80\x80",
                                      "\x82\xA9", "abcdefghijklmnop"};
    QRandomGenerator rng(1999);
    for (int round = 0; round < 3000; ++round) {
        QByteArray content = mark;
        const int n = int(rng.bounded(40));
        for (int i = 0; i < n; ++i) content += pieces[int(rng.bounded(qsizetype(pieces.size())))];
        const bool reverse = rng.bounded(2) == 1;
        const test_support::StrictDecoded decoded = test_support::StrictDecodeReference(content, charset);
        QByteArray expected;
        bool expectError = decoded.errorOffset.has_value();
        if (!expectError) {
            const std::u16string text = U16(decoded.text);
            const std::u16string translated = reverse ? engine::TranslateBJ(text) : engine::TranslateJB(text);
            const charset::Encoded encoded =
                charset::EncodeText(QStringView(translated.data(), qsizetype(translated.size())), charset);
            expectError = encoded.unencodable.has_value();
            expected = encoded.body;
        }
        QByteArray actual;
        bool failed = false;
        QString reason;
        try {
            actual = TranslateFile(content, reverse, charset, rng.bounded(1, 8));
        } catch (const std::runtime_error& e) {
            failed = true;
            reason = QString::fromStdString(e.what());
        }
        const QByteArray where = content.toHex(' ') + (reverse ? " (reverse)" : " (forward)");
        QVERIFY2(failed == expectError, where.constData());
        if (decoded.errorOffset)
            QVERIFY2(reason.startsWith(QStringLiteral("byte %1 is not valid").arg(*decoded.errorOffset)),
                     (where + " " + reason.toUtf8()).constData());
        if (!failed) QVERIFY2(actual == expected, where.constData());
    }
}

void FilterTest::threads_matchOneThread_data() {
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QList<QByteArray>>("alphabet");
    QTest::addColumn<int>("threads");
    const QList<QByteArray> mixed = {"a", "\n", " ", "か", "き", "ゃ", "ば", "ッ", "ー", "漢", "😀", "é", "バ", "ァ"};
    QTest::newRow("mixed text") << QByteArray() << mixed << 2;
    QTest::newRow("mixed text, five threads") << QByteArray() << mixed << 5;
    QTest::newRow("after the utf-8 mark") << QByteArray("\xEF\xBB\xBF") << mixed << 3;
    // Pieces with no ASCII byte to cut after go on one thread.
    QTest::newRow("long stretches without ascii")
        << QByteArray() << QList<QByteArray>{"か", "ゃ", "ば", "漢", "ー", "ば"} << 4;
    QTest::newRow("invalid bytes") << QByteArray() << (mixed + QList<QByteArray>{"\xFF", "\xE3\x81"}) << 3;
}

// A regular file on several threads, cut at pieces of a few bytes so that every kind of
// boundary occurs: the same bytes and the same error as on one thread.
void FilterTest::threads_matchOneThread() {
    QFETCH(QByteArray, mark);
    QFETCH(QList<QByteArray>, alphabet);
    QFETCH(int, threads);
    QRandomGenerator rng(2026);
    for (int round = 0; round < 300; ++round) {
        QByteArray content = mark;
        const int n = int(rng.bounded(50, 400));
        for (int i = 0; i < n; ++i) content += alphabet[int(rng.bounded(qsizetype(alphabet.size())))];
        const bool reverse = rng.bounded(2) == 1;
        cli::StreamOptions one;
        one.parallelPieceSize = 0;
        cli::StreamOptions two;
        two.parallelPieceSize = rng.bounded(8, 40);
        two.threads = threads;
        const Translated expected = TranslateFileWith(content, reverse, "UTF-8", one);
        const Translated actual = TranslateFileWith(content, reverse, "UTF-8", two);
        const QByteArray where = content.toHex(' ') + (reverse ? " (reverse)" : " (forward)");
        QVERIFY2(actual.bytes == expected.bytes, where.constData());
        QVERIFY2(actual.error == expected.error, where.constData());
    }
}

// Pieces of 8 KiB over stretches of kana up to 18 KB long: where a piece starts is found
// by reading back further than one step, or not at all (a window without ASCII).
void FilterTest::threads_longStretchesWithoutAscii() {
    QRandomGenerator rng(19);
    for (int round = 0; round < 20; ++round) {
        QByteArray content;
        while (content.size() < 200 * 1024) {
            // Up to 8.1 KB, so that every window can be cut; or longer, so that one cannot.
            const int kana = int(rng.bounded(1, round < 10 ? 2700 : 6000));
            for (int i = 0; i < kana; ++i) content += i % 7 ? "か" : "ば";
            content += rng.bounded(4) ? "\n" : "a";
        }
        const bool reverse = round % 2 == 1;
        cli::StreamOptions one;
        one.parallelPieceSize = 0;
        cli::StreamOptions two;
        two.parallelPieceSize = 8 * 1024;
        two.threads = 3;
        const Translated expected = TranslateFileWith(content, reverse, "UTF-8", one);
        const Translated actual = TranslateFileWith(content, reverse, "UTF-8", two);
        QVERIFY(expected.error.isEmpty());
        QVERIFY2(actual.bytes == expected.bytes, QByteArray::number(round).constData());
        QCOMPARE(actual.error, expected.error);
    }
}

// The output fails at its k-th write, whichever thread makes it: the failure comes back
// as the output's, nothing is written after it, and what came before is the translation's
// start.
void FilterTest::threads_outputFailure_endsTheWriting() {
    class FailingSink : public cli::Sink {
    public:
        explicit FailingSink(int failAt) : failAt_(failAt) {}
        void Write(QByteArrayView bytes) override {
            if (++calls == failAt_)
                throw cli::OutputError(
                    files::Error(files::Access::Write, QStringLiteral("out"), files::Cause::System, ENOSPC));
            bytes_.append(bytes);
        }
        int calls = 0;
        QByteArray bytes_;

    private:
        const int failAt_;
    };

    QByteArray content;
    for (int i = 0; content.size() < 2000; ++i) content += i % 2 ? "かきくけこ\n" : "abc\n";
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    file.flush();
    cli::StreamOptions options;
    options.parallelPieceSize = 64;
    options.threads = 3;
    const QByteArray whole = TranslateFileWith(content, false, "UTF-8", options).bytes;
    for (int failAt = 1; failAt <= 12; ++failAt) {
        const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
        FailingSink sink(failAt);
        bool failed = false;
        try {
            cli::TranslateStream(fd, file.fileName(), false, "UTF-8", sink, options);
        } catch (const cli::OutputError&) {
            failed = true;
        }
        ::close(fd);
        QVERIFY2(failed, QByteArray::number(failAt).constData());
        QCOMPARE(sink.calls, failAt);
        QVERIFY(whole.startsWith(sink.bytes_));
    }
}

void FilterTest::threads_notAllToBeHad_goOnWithThoseThereAre_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("started");  // of the three asked for
    QByteArray text;
    for (int i = 0; text.size() < 2000; ++i) text += i % 2 ? "かきくけこ\n" : "abc\n";
    QTest::newRow("none: one thread") << text << 0;
    QTest::newRow("none, after the mark, to an invalid byte") << "\xEF\xBB\xBF" + text + "\xFF" + text << 0;
    QTest::newRow("one of three") << text << 1;
    QTest::newRow("two of three, to an invalid byte") << text + "\xFF" + text << 2;
}

// A thread starter that fails as std::thread does under a process limit: the input goes on
// the threads that could be had, or on one, the same bytes and the same error (its offset
// counted from the same start); no thread is asked for after one was refused.
void FilterTest::threads_notAllToBeHad_goOnWithThoseThereAre() {
    QFETCH(QByteArray, content);
    QFETCH(int, started);
    cli::StreamOptions one;
    one.parallelPieceSize = 0;
    cli::StreamOptions some;
    some.parallelPieceSize = 64;
    some.threads = 4;
    int asked = 0;
    some.system.startThread = [&](std::function<void()> job) -> std::thread {
        if (++asked > started) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(job));
    };
    const Translated expected = TranslateFileWith(content, false, "UTF-8", one);
    const Translated actual = TranslateFileWith(content, false, "UTF-8", some);
    QCOMPARE(asked, started + 1);
    QVERIFY(actual.bytes == expected.bytes);
    QCOMPARE(actual.error, expected.error);
}

// The file changes as the threads read it. "boundaries": the other threads see other
// bytes than the first around their cuts (their view is all ASCII); "rewritten": the
// same length, other bytes, another modification time; "appended": it grows, which the run
// reads on into as one thread would. Each change is made once, before any byte is read.
void FilterTest::threads_fileChangedUnderThem_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("boundaries read differently") << "boundaries";
    QTest::newRow("rewritten in place") << "rewritten";
    QTest::newRow("appended to") << "appended";
}

void FilterTest::threads_fileChangedUnderThem() {
    QFETCH(QString, change);
    // Lines of 13 bytes in windows of 64: the first piece ends after its 4th line.
    const QByteArray content = QByteArray("かきくけ\n").repeated(50);
    const QByteArray appended = QByteArray("abc かな\n").repeated(10);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    file.flush();
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd = ::open(name.constData(), O_RDONLY);
    const int writer = ::open(name.constData(), O_WRONLY);
    QVERIFY(fd >= 0 && writer >= 0);

    const std::thread::id first = std::this_thread::get_id();
    std::once_flag once;
    cli::StreamOptions options;
    options.parallelPieceSize = 64;
    options.threads = 3;
    options.system.pread = [&](int from, char* buffer, std::size_t size, off_t offset) -> ssize_t {
        std::call_once(once, [&] {
            if (change == "rewritten") {
                files::posix::PwriteAll(writer, QByteArray(content.size(), 'z'), 0);
                const timespec old[2] = {{1, 0}, {1, 0}};
                ::futimens(writer, old);
            } else if (change == "appended") {
                files::posix::PwriteAll(writer, appended, off_t(content.size()));
            }
        });
        const ssize_t n = files::posix::PreadAll(from, buffer, size, offset);
        if (change == "boundaries" && n > 0 && std::this_thread::get_id() != first) std::fill(buffer, buffer + n, 'a');
        return n;
    };
    Collect sink;
    QString error;
    try {
        cli::TranslateStream(fd, QStringLiteral("in"), false, "UTF-8", sink, options);
    } catch (...) {
        error = cli::FailureLine(std::current_exception(), QString());
    }
    ::close(writer);
    ::close(fd);
    if (change == "appended") {
        QCOMPARE(error, QString());
        QVERIFY(sink.bytes_ == TranslateFile(content + appended, false, "UTF-8"));
        return;
    }
    QCOMPARE(error, QStringLiteral("in: the file changed while it was read"));
    // Nothing after the last piece the threads agreed on.
    const QByteArray agreed = change == "boundaries" ? content.left(content.lastIndexOf('\n', 63) + 1) : QByteArray();
    QVERIFY(sink.bytes_ == TranslateFile(agreed, false, "UTF-8"));
}

void FilterTest::readAhead_matchesOneThread_data() {
    QTest::addColumn<QList<QByteArray>>("alphabet");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("threadsToBeHad");
    const QList<QByteArray> mixed = {"a", "\n", " ", "か", "き", "ゃ", "ば", "ッ", "ー", "漢", "😀", "é", "バ", "ァ",
                                     "\xE3\x82\x99"};
    QTest::newRow("mixed text") << mixed << 3 << true;
    QTest::newRow("mixed text, five threads") << mixed << 5 << true;
    // The chunks without ASCII end where the scan of all of them stops.
    QTest::newRow("without ascii") << QList<QByteArray>{"か", "ゃ", "ば", "バ", "漢", "ー", "\xE3\x82\x99"} << 3 << true;
    QTest::newRow("invalid bytes") << (mixed + QList<QByteArray>{"\xFF", "\xE3\x81"}) << 3 << true;
    QTest::newRow("no thread to be had") << mixed << 3 << false;
}

// A pipe read ahead, filled a few bytes at a time and read in chunks of a few dozen, so
// that a chunk ends wherever a read does: the same bytes and the same error as on one
// thread.
void FilterTest::readAhead_matchesOneThread() {
    QFETCH(QList<QByteArray>, alphabet);
    QFETCH(int, threads);
    QFETCH(bool, threadsToBeHad);
    QRandomGenerator rng(34);
    for (int round = 0; round < 200; ++round) {
        QByteArray content;
        const int n = int(rng.bounded(1, 300));
        for (int i = 0; i < n; ++i) content += alphabet[int(rng.bounded(qsizetype(alphabet.size())))];
        std::vector<qsizetype> slices;
        for (qsizetype total = 0; total < content.size(); total += slices.back()) slices.push_back(rng.bounded(1, 50));
        const bool reverse = rng.bounded(2) == 1;
        cli::StreamOptions one;
        one.threads = 1;
        cli::StreamOptions some;
        some.threads = threads;
        some.parallelPieceSize = rng.bounded(4, 64);
        int started = 0;
        some.system.startThread = ThreadStarter(threadsToBeHad, started);
        const Translated expected = TranslatePipeWith(content, {}, reverse, one);
        const Translated actual = TranslatePipeWith(content, slices, reverse, some);
        const QByteArray where = content.toHex(' ') + (reverse ? " (reverse)" : " (forward)");
        QVERIFY2(actual.bytes == expected.bytes, where.constData());
        QVERIFY2(actual.error == expected.error, where.constData());
        // Read ahead, unless the input ended within the first read.
        if (threadsToBeHad && content.size() > 50) QVERIFY2(started > 0, where.constData());
    }
}

// A line written into a pipe that stays open comes back translated before any more is
// written, as a line typed at a terminal does.
void FilterTest::readAhead_answersEachLineAtOnce() {
    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    SharedSink sink;
    cli::StreamOptions options;
    options.threads = 3;
    std::thread translating(
        [&] { cli::TranslateStream(ends[0], QStringLiteral("in"), false, "UTF-8", sink, options); });
    // However the test ends: the input's end ends the translation.
    const auto end = qScopeGuard([&] {
        if (ends[1] >= 0) ::close(ends[1]);
        if (translating.joinable()) translating.join();
        ::close(ends[0]);
    });
    const QList<QByteArray> lines = {"かな\n", "きゃ", "X\n", "ば\n"};
    QByteArray written;
    for (const QByteArray& line : lines) {
        QCOMPARE(files::posix::WriteAll(ends[1], line), 0);
        written += line;
        // All that what follows cannot change: here all but a last kana.
        QByteArray decided(2 * written.size() + 4, '\0');
        decided.truncate(qsizetype(engine::AvailableScanKernels().front().forward(written.toStdString(), false,
                                                                                  decided.data()).written));
        QElapsedTimer timer;
        timer.start();
        while (sink.bytes() != decided && timer.elapsed() < 10000) QThread::msleep(5);
        QCOMPARE(sink.bytes(), decided);
    }
    ::close(std::exchange(ends[1], -1));
    translating.join();
    QVERIFY(sink.bytes() == TranslateFile(written, false, "UTF-8"));
}

// The output fails while the input stays open: the run ends at once, not at the next input.
void FilterTest::readAhead_outputFailure_doesNotWaitForInput() {
    class FailingSink : public cli::Sink {
    public:
        void Write(QByteArrayView) override {
            throw cli::OutputError(
                files::Error(files::Access::Write, QStringLiteral("out"), files::Cause::System, ENOSPC));
        }
    };
    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    QCOMPARE(files::posix::WriteAll(ends[1], "かな\n"), 0);
    FailingSink sink;
    cli::StreamOptions options;
    options.threads = 3;
    bool failed = false;
    try {
        cli::TranslateStream(ends[0], QStringLiteral("in"), false, "UTF-8", sink, options);
    } catch (const cli::OutputError&) {
        failed = true;
    }
    ::close(ends[1]);
    ::close(ends[0]);
    QVERIFY(failed);
}

void FilterTest::kanaThreads_matchOneThread_data() {
    QTest::addColumn<QByteArray>("inputCharset");
    QTest::addColumn<QByteArray>("outputCharset");
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QList<QByteArray>>("extra");  // beside the words
    QTest::addColumn<bool>("threadsToBeHad");
    QTest::newRow("utf-8 file") << QByteArray("UTF-8") << QByteArray("UTF-8") << false << QList<QByteArray>{} << true;
    QTest::newRow("utf-8 pipe") << QByteArray("UTF-8") << QByteArray("UTF-8") << true << QList<QByteArray>{} << true;
    QTest::newRow("euc-jp in, an emoji it cannot hold out")
        << QByteArray("UTF-8") << QByteArray("EUC-JP") << false << QList<QByteArray>{"😀"} << true;
    QTest::newRow("invalid bytes") << QByteArray("UTF-8") << QByteArray("UTF-8") << true
                                   << QList<QByteArray>{"\xFF", "\xE6\x97"} << true;
    QTest::newRow("no thread to be had") << QByteArray("UTF-8") << QByteArray("UTF-8") << false << QList<QByteArray>{}
                                         << false;
}

// The kanji read on several threads, from a file or a pipe read a few dozen bytes at a
// time, with lines long enough that the reading cuts them into heads: the same bytes and
// the same error as on one thread.
void FilterTest::kanaThreads_matchOneThread() {
    QFETCH(QByteArray, inputCharset);
    QFETCH(QByteArray, outputCharset);
    QFETCH(bool, pipe);
    QFETCH(QList<QByteArray>, extra);
    QFETCH(bool, threadsToBeHad);
    std::optional<reading::KanjiReader> reader;
    try {
        reader.emplace();
    } catch (const reading::DictionaryError& e) {
        QSKIP(e.what());
    }
    const QList<QByteArray> words = QList<QByteArray>{"日本語", "を", "話します", "東京", "へ", "行く", "漢字", "かな",
                                                      "。", "、", " ", "\n", "\r\n", "a", "1"} +
                                    extra;
    const auto translate = [&](const QByteArray& content, const cli::StreamOptions& options) {
        FilledPipe filled(pipe ? content : QByteArray(), {});
        QTemporaryFile file;
        int fd = filled.fd();
        if (!pipe) {
            if (!file.open()) return Translated{"<no file>", {}};
            file.write(content);
            file.flush();
            fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
        }
        SharedSink sink;
        Translated result;
        cli::Output output(outputCharset, sink);
        try {
            cli::TranslateStream(fd, QStringLiteral("in"), false, inputCharset, output, options);
        } catch (...) {
            result.error = CurrentFailureReason();
        }
        output.Finish();
        if (!pipe) ::close(fd);
        result.bytes = sink.bytes();
        return result;
    };
    QRandomGenerator rng(4);
    for (int round = 0; round < 40; ++round) {
        QByteArray content;
        const int n = int(rng.bounded(1, 400));
        for (int i = 0; i < n; ++i) content += words[int(rng.bounded(qsizetype(words.size())))];
        // A line longer than a stretch MeCab is given at once.
        if (round % 4 == 0) content += QByteArray("東京の漢字を話します").repeated(int(rng.bounded(300, 1200))) + "\n";
        cli::StreamOptions one;
        one.kana = &*reader;
        one.threads = 1;
        cli::StreamOptions some = one;
        some.threads = int(rng.bounded(2, 6));
        some.pieceSize = rng.bounded(7, 300);
        int started = 0;
        some.system.startThread = ThreadStarter(threadsToBeHad, started);
        const Translated expected = translate(content, one);
        const Translated actual = translate(content, some);
        QVERIFY2(actual.bytes == expected.bytes, QByteArray::number(round).constData());
        QCOMPARE(actual.error, expected.error);
        QCOMPARE(started > 0, threadsToBeHad);
    }
}

// The input's converter cannot be opened for want of a descriptor (glibc then says EINVAL,
// as for a name it does not know): the input fails with the system's reason. In a child,
// with every descriptor below the limit taken, and a charset no other case here loads.
void FilterTest::converterOpen_withoutDescriptors_isThatInputsFailure() {
    const int status = RunInChild([] {
        const int input = ::memfd_create("input", 0);
        if (input < 0 || files::posix::WriteAll(input, "abc") != 0 || ::lseek(input, 0, SEEK_SET) != 0) return 2;
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        const rlimit limit{rlim_t(lowestFree), rlim_t(lowestFree)};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
        Collect sink;
        cli::Output output("UTF-8", sink);
        try {
            cli::TranslateStream(input, QStringLiteral("in"), false, "BIG5", output);
            return 4;
        } catch (const files::Error& e) {
            return e.cause() == files::Cause::System && e.errorNumber() == EMFILE && e.file() == "in" ? 0 : 5;
        } catch (...) {
            return 6;
        }
    });
    QCOMPARE(status, 0);
}

// One place words every failure; the dictionary's suggests reinstalling only a damaged
// file of the package, and never shows MeCab's trace.
void FilterTest::failureLine_wordsEveryKind_data() {
    using reading::DictionaryError;
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<QString>("line");
    QTest::newRow("file") << std::make_exception_ptr(files::Error(files::Access::Read, "a.txt", files::Cause::Changed))
                          << "a.txt: the file changed while it was read";
    QTest::newRow("system") << std::make_exception_ptr(std::system_error(EMFILE, std::generic_category(), "iconv_open"))
                            << "in: Too many open files";
    QTest::newRow("memory") << std::make_exception_ptr(std::bad_alloc()) << "in: out of memory";
    QTest::newRow("MeCab on a text") << std::make_exception_ptr(std::runtime_error("MeCab: too long")) << "in: MeCab: too long";
    QTest::newRow("anything else") << std::make_exception_ptr(42) << "in: unexpected failure";
    QTest::newRow("dictionary missing")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Missing, "/d/dicrc", "no such file or directory: /d/dicrc"))
        << "kanji cannot be read as kana without their dictionary (no such file or directory: /d/dicrc); install the "
           "package mecab-ipadic-utf8";
    QTest::newRow("packaged dictionary damaged")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Broken, "/var/lib/mecab/dic/ipadic-utf8/sys.dic",
                                                   "dictionary file is broken: /var/lib/mecab/dic/ipadic-utf8/sys.dic"))
        << "kanji cannot be read as kana: the dictionary file /var/lib/mecab/dic/ipadic-utf8/sys.dic is damaged "
           "(dictionary file is broken: /var/lib/mecab/dic/ipadic-utf8/sys.dic); reinstall the package mecab-ipadic-utf8";
    QTest::newRow("own dictionary damaged")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Broken, "/home/u/dic/matrix.bin",
                                                   "file size is invalid: /home/u/dic/matrix.bin"))
        << "kanji cannot be read as kana: the dictionary file /home/u/dic/matrix.bin is damaged (file size is invalid: "
           "/home/u/dic/matrix.bin)";
    // Found out by looking at the files: the file at fault and the system's reason, and
    // the package only where it helps.
    QTest::newRow("packaged file missing")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Broken, "/var/lib/mecab/dic/ipadic-utf8/char.bin", "",
                                                   ENOENT))
        << "kanji cannot be read as kana: the dictionary file /var/lib/mecab/dic/ipadic-utf8/char.bin is damaged "
           "(No such file or directory); reinstall the package mecab-ipadic-utf8";
    QTest::newRow("empty file")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Broken, "/home/u/dic/sys.dic", "the file is empty"))
        << "kanji cannot be read as kana: the dictionary file /home/u/dic/sys.dic is damaged (the file is empty)";
    QTest::newRow("permission")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Unreadable, "/var/lib/mecab/dic/ipadic-utf8/sys.dic",
                                                   "no such file or directory: /var/lib/mecab/dic/ipadic-utf8/sys.dic", EACCES))
        << "kanji cannot be read as kana: /var/lib/mecab/dic/ipadic-utf8/sys.dic cannot be read (Permission denied)";
    QTest::newRow("memory limit")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Unreadable, "/d/sys.dic", "", ENOMEM))
        << "kanji cannot be read as kana: /d/sys.dic cannot be read (Cannot allocate memory)";
    QTest::newRow("MECABRC names a file that is not there")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Unreadable, "/home/u/my-mecabrc", "", ENOENT))
        << "kanji cannot be read as kana: /home/u/my-mecabrc cannot be read (No such file or directory)";
    QTest::newRow("out of descriptors")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Unreadable, "/etc/mecabrc", "", EMFILE))
        << "kanji cannot be read as kana: /etc/mecabrc cannot be read (Too many open files)";
    QTest::newRow("another dictionary")
        << std::make_exception_ptr(DictionaryError(DictionaryError::Cause::Unsupported, "/d/sys.dic", "not in UTF-8 but in EUC-JP"))
        << "kanji cannot be read as kana with the dictionary /d/sys.dic (not in UTF-8 but in EUC-JP); the dictionaries "
           "supported are IPADIC, NAIST-jdic, UniDic";
}

void FilterTest::failureLine_wordsEveryKind() {
    QFETCH(std::exception_ptr, failure);
    QFETCH(QString, line);
    QCOMPARE(cli::FailureLine(failure, QStringLiteral("in")), line);
}

QTEST_GUILESS_MAIN(FilterTest)
#include "test_filter.moc"
