/*
 * Starts the built filter as a child process and checks what its user would see: the output bytes,
 * the messages and the exit code. Run starts it directly with arguments, input and extra
 * environment, while Shell goes through sh for pipes, redirections and closed descriptors; both
 * hand back a Result. A slot ending in _data fills a table, and Qt Test calls the slot of the same
 * name without the suffix once for each row. Before each such call init makes a fresh temporary
 * folder, so files, locales and dictionaries made for one row cannot reach the next. What a test
 * needs there has to be written before the program is started.
 */
#include "small_dictionary.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace test_support;

namespace {

// An exitCode of -1 means there was no normal exit: the program did not start, ran past the time
// limit or was ended by a signal. After a failed start or a timeout out and err are empty too,
// whatever the program may have written.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Input and output both go through QProcess's buffers, which waitForFinished keeps moving in both
// directions, so a large input cannot block against a large output. The child inherits the test's
// working directory and environment, with the given pairs on top.
Result Run(const QStringList& arguments, const QByteArray& input = {}, const QStringList& environment = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first equals sign: the name is the part before it and the value is the whole
    // rest, so "A=b=c" sets A to "b=c". A pair with nothing after the sign, such as "LANGUAGE=",
    // sets an empty value.
    for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MAZEKO_CLI), arguments);
    if (!process.waitForStarted()) return {};
    process.write(input);
    // The end of input is what lets a filter reading standard input finish. Left open, the channel
    // would keep it waiting until the 60 seconds below are over.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) return {};
    // Qt gives exitCode a meaning for a normal exit only, so a death by signal has to be turned
    // into -1 here or it could pass for an ordinary code.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// A shell script, with $CLI the filter, run in `folder`.
Result Shell(const QString& script, const QString& folder, const QStringList& environment = {}) {
    // The script's own standard input is a pipe that stays open with nothing in it. A script must
    // therefore give the filter its input by a pipe, a redirection or a file name, or the run
    // lasts until the timeout.
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passing the path in a variable lets a script write "$CLI" in quotes, so a blank in the build
    // folder's name does not split it.
    env.insert("CLI", QStringLiteral(MAZEKO_CLI));
    for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(folder);
    shell.start("sh", {"-c", script});
    if (!shell.waitForFinished(120000)) return {};
    return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1, shell.readAllStandardOutput(),
            shell.readAllStandardError()};
}

// Big enough for the two-thread path: mixed Japanese and ASCII lines, after one ASCII line.
QByteArray BigText() {
    // The first line is apart from the rest so that a shell's read can take exactly that much off
    // the front, after which the remainder is still a whole text.
    QByteArray text = "first line\n";
    // Three turns of the loop add 93 bytes: one line of 11 for i divisible by 3 and two of 41. The
    // size is tested before a line is added, so the text ends in a whole line, at 3 MiB or a
    // little over.
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += i % 3 ? QByteArray("きゃかばッバァ😀ーラーメン\n") : QByteArray("abc かな\n");
    return text;
}

// Takes the names from the parentheses in the --version output: "(this CPU: a, b)" gives "a" and
// "b". The 11 is the length of the marker searched for. Without the marker the list is empty, and
// a loop over it would check nothing, so a caller has to test for that first.
QStringList ScanPaths() {
    const Result version = Run({"--version"});
    const qsizetype at = version.out.indexOf("(this CPU: ");
    if (at < 0) return {};
    QStringList paths;
    for (const QByteArray& listed : version.out.mid(at + 11, version.out.indexOf(')', at) - at - 11).split(','))
        paths << QString::fromLatin1(listed.trimmed());
    return paths;
}

}  // namespace

class CliExecutableTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void translates_data();
    void translates();
    void eachInputIsOneText();
    void helpAndVersion();
    void wrongUsage_exitsTwo();
    void badInput_reportsOneLineAndGoesOn_data();
    void badInput_reportsOneLineAndGoesOn();
    void outputFile_isAllOrNothing();
    void outputFile_keepsHardLinkOfItsInput();
    void outputFile_inMissingFolder_fails();
    void fifoInput_isRead();
    void closedPipe_endsQuietly_data();
    void closedPipe_endsQuietly();
    void localeCharset_shiftJis();
    void undecodableInput_isAnErrorWithItsOffset_data();
    void undecodableInput_isAnErrorWithItsOffset();
    void charsetOptions_readAndWriteOtherCharsets();
    void charsetOptions_unknownName_isUsageError();
    void undecodableInput_hintFollowsTheLanguage_data();
    void undecodableInput_hintFollowsTheLanguage();
    void fileNames_areBytes();
    void inputIsOutput_isRefused();
    void openPipe_answersEachLineAtOnce_data();
    void openPipe_answersEachLineAtOnce();
    void interruptedOutputFile_leavesNothing();
    void dashOutput_isStandardOutput();
    void outputOntoNonFile_writesIntoIt_data();
    void outputOntoNonFile_writesIntoIt();
    void scanPaths_eachForcedByName();
    void messages_followTheLanguage_data();
    void messages_followTheLanguage();
    void standardInput_readsOnFromWhereItStands_data();
    void standardInput_readsOnFromWhereItStands();
    void invalidByte_endsTheTextThere_data();
    void invalidByte_endsTheTextThere();
    void loneSurrogate_isThatInputsError();
    void unencodableCharacter_isThatInputsError();
    void unencodableCharacter_namesItsLine_data();
    void unencodableCharacter_namesItsLine();
    void longestName_isSaved();
    void replacedOutputFile_isRefused_data();
    void replacedOutputFile_isRefused();
    void closedStandardDescriptor_isBadFileDescriptor_data();
    void closedStandardDescriptor_isBadFileDescriptor();
    void fileSizeLimit_failsAndLeavesNothing();
    void controlCharactersInNames_areQuoted();
    void kana_withoutDictionary_namesThePackage();
    void kana_unsupportedDictionary_namesTheSupportedOnes();
    void kana_damagedDictionary_namesTheFile();
    void noSecondThread_sameOutputOnOne();

private:
    // Only builds the name and creates nothing. The name must be relative, since QTemporaryDir
    // gives back an empty string for an absolute one.
    QString path(const QString& name) const { return dir_->filePath(name); }
    bool makeLocale(const QString& name, const QString& charset);
    QStringList shiftJisLocale();
    // Held by pointer because init replaces it: the assignment destroys the previous
    // QTemporaryDir, which deletes that folder with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test calls this by its name before each test slot, and before each row of a slot with a
// table. If the folder cannot be made, the QVERIFY fails and the test itself is not run.
void CliExecutableTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void CliExecutableTest::translates_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("stdinBytes");
    QTest::addColumn<QByteArray>("expected");
    // Forward puts a kana of the ば row with the same vowel after each syllable: こ becomes こぼ, に
    // becomes にび, は becomes はば. The ん has no vowel and gets ぶ.
    QTest::newRow("stdin forward") << QStringList{} << QByteArray() << QByteArray("こんにちは\n") << QByteArray("こぼんぶにびちびはば\n");
    // The long mark in ラバーメベンブ stands after the inserted バ and has no insertion of its own. Taking
    // out バ, ベ and ブ leaves ラーメン, and the CR LF is kept.
    QTest::newRow("file reverse") << QStringList{"--reverse", "FILE"} << QByteArray("ラバーメベンブ\r\n") << QByteArray()
                                  << QByteArray("ラーメン\r\n");
    // Both FILE arguments become the same path, so the file is read twice with standard input
    // between them. This shows the output order as well as that naming a file again opens it
    // afresh.
    QTest::newRow("files and stdin in order") << QStringList{"FILE", "-", "FILE"} << QByteArray("か\n") << QByteArray("き\n")
                                              << QByteArray("かば\nきび\nかば\n");
    // The length 6 must be given because the last byte is zero, and QByteArray would otherwise
    // stop there. After the mark FF FE, the bytes 4B 30 are か in little-endian order.
    QTest::newRow("utf-16le mark, output without mark") << QStringList{"FILE"} << QByteArray("\xFF\xFE\x4B\x30\x0A\x00", 6)
                                                         << QByteArray() << QByteArray("かば\n");
    QTest::newRow("utf-8 mark dropped") << QStringList{"FILE"} << QByteArray("\xEF\xBB\xBF" "か") << QByteArray()
                                        << QByteArray("かば");
    QTest::newRow("line breaks pass unchanged") << QStringList{} << QByteArray() << QByteArray("か\rき\n\rく")
                                                << QByteArray("かば\rきび\n\rくぶ");
    QTest::newRow("empty input") << QStringList{} << QByteArray() << QByteArray() << QByteArray();
    // The converter holds the last letter back for a combining mark that never comes.
    QTest::newRow("cp1258 to its last letter") << QStringList{"-f", "CP1258", "-t", "CP1258", "FILE"}
                                               << QByteArray("Vietnam") << QByteArray() << QByteArray("Vietnam");
    // にほんご and はなします are the readings taken for the kanji, and the forward translation then runs
    // on them. In とうきょう the small ょ joins き, so the pair gets one insertion: とぼうぶきょぼうぶ. Leading
    // blanks, the empty line and both kinds of line break must come through untouched.
    QTest::newRow("kana, then forward") << QStringList{"--kana"} << QByteArray() << QByteArray("  日本語を話します。\r\n\n東京")
                                        << QByteArray("  にびほぼんぶごぼをぼはばなばしびまばすぶ。\r\n\nとぼうぶきょぼうぶ");
}

void CliExecutableTest::translates() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, stdinBytes);
    QFETCH(QByteArray, expected);
    WriteBytes(path("in.txt"), file);
    // Changes this call's own copy of the row's arguments. The placeholder is needed because the
    // table is filled before init has made the folder the row will run in.
    arguments.replaceInStrings(QStringLiteral("FILE"), path("in.txt"));
    const Result r = Run(arguments, stdinBytes);
    // Comparing the messages first makes a failing row show what the program complained of, not
    // just a wrong exit code.
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, expected);
}

// The か that ends the first file gets its ば before the second file begins, and the ゃ that opens
// the second gets one of its own. No syllable may be formed across the boundary between two
// inputs.
void CliExecutableTest::eachInputIsOneText() {
    WriteBytes(path("a.txt"), "か");
    WriteBytes(path("b.txt"), "ゃ");
    const Result r = Run({path("a.txt"), path("b.txt")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("かばゃば"));
}

// The literals tie this test to the wording of the help text and to the version string, so a
// change to either has to be made here too.
void CliExecutableTest::helpAndVersion() {
    const Result help = Run({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("Usage: mazeko-cli [--reverse | --kana] [-f NAME] [-t NAME] [-o OUTPUT] [FILE ...]"));
    QVERIFY(help.out.contains("Japanese files from Windows are read with -f CP932 (the window finds them itself).\n"));
    const Result version = Run({"--version"});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.startsWith("mazeko-cli (mazeko) 1.0.0"));
}

// Code 2 is for a command line that makes no sense, 1 for an input or output that failed. The
// cluster -rk means the same contradiction as the two long options. Text is waiting on standard
// input in each case, and none of it may be translated.
void CliExecutableTest::wrongUsage_exitsTwo() {
    for (const QStringList& arguments : {QStringList{"--bogus"}, QStringList{"-o"}, QStringList{"--kana", "--reverse"},
                                         QStringList{"-rk"}}) {
        const Result r = Run(arguments, "東京");
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains("Usage: mazeko-cli"), r.err.constData());
    }
}

void CliExecutableTest::badInput_reportsOneLineAndGoesOn_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("missing") << "missing.txt" << QByteArray("No such file or directory");
    QTest::newRow("folder") << "folder" << QByteArray("Is a directory");
    QTest::newRow("device") << "/dev/zero" << QByteArray("not a regular file");
    // Offsets count from the start of the file, mark included: EF BB BF are bytes 0 to 2, so the
    // FF after them is byte 3.
    QTest::newRow("invalid utf-8 after mark") << "bad.txt" << QByteArray("byte 3 is not valid UTF-8");
}

void CliExecutableTest::badInput_reportsOneLineAndGoesOn() {
    QFETCH(QString, name);
    QFETCH(QByteArray, reason);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    WriteBytes(path("bad.txt"), "\xEF\xBB\xBF\xFF");
    WriteBytes(path("good.txt"), "か");
    // /dev/zero is used as it stands, because path accepts relative names only.
    const QString bad = name.startsWith('/') ? name : path(name);
    // The bad input comes first on purpose: the good one after it must still be translated, and
    // its success must not turn the exit code back to 0.
    const Result r = Run({bad, path("good.txt")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray("かば"));
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.startsWith("mazeko-cli: "), r.err.constData());
    QVERIFY2(r.err.contains(bad.toUtf8()) && r.err.contains(reason), r.err.constData());
}

void CliExecutableTest::outputFile_isAllOrNothing() {
    WriteBytes(path("in.txt"), "か");
    WriteBytes(path("out.txt"), "old");
    const Result ok = Run({"-o", path("out.txt"), path("in.txt")});
    QCOMPARE(ok.exitCode, 0);
    QVERIFY(ok.out.isEmpty());
    QCOMPARE(ReadBytes(path("out.txt")), QByteArray("かば"));

    WriteBytes(path("out.txt"), "old");
    // in.txt alone would succeed, as the run above showed. One failed input is enough to throw
    // away the whole new output and leave the old file in place.
    const Result failed = Run({"-o", path("out.txt"), path("in.txt"), path("missing.txt")});
    QCOMPARE(failed.exitCode, 1);
    QCOMPARE(ReadBytes(path("out.txt")), QByteArray("old"));
    const Result fresh = Run({"-o", path("new.txt"), path("missing.txt")});
    QCOMPARE(fresh.exitCode, 1);
    QVERIFY(!QFile::exists(path("new.txt")));
    // Hidden files are listed as well, so a temporary file left under a dotted name would show.
    // entryList sorts by name, which fixes the order expected here.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"in.txt", "out.txt"}));
}

// "-o f f" on a file with a second name: read whole first, then written into the file.
void CliExecutableTest::outputFile_keepsHardLinkOfItsInput() {
    WriteBytes(path("f.txt"), "か");
    QCOMPARE(::link(QFile::encodeName(path("f.txt")).constData(), QFile::encodeName(path("g.txt")).constData()), 0);
    const Result r = Run({"-o", path("f.txt"), path("f.txt")});
    QCOMPARE(r.exitCode, 0);
    // Read through the second name. Had the output been put in place by a rename, f.txt would be a
    // new file and g.txt would still hold か.
    QCOMPARE(ReadBytes(path("g.txt")), QByteArray("かば"));
}

void CliExecutableTest::outputFile_inMissingFolder_fails() {
    const Result r = Run({"-o", path("no/out.txt")}, "か");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("No such file or directory"), r.err.constData());
}

void CliExecutableTest::fifoInput_isRead() {
    QCOMPARE(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    QProcess writer;
    // The writer has to run on its own, since Run blocks until the filter ends. Opening a FIFO for
    // reading waits for a writer, so the filter stands in that open during the 0.2 seconds, and
    // the end of printf gives it the end of input.
    writer.start("sh", {"-c", QStringLiteral("sleep 0.2; printf 'か' > '%1'").arg(path("fifo"))});
    const Result r = Run({path("fifo")});
    writer.waitForFinished();
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("かば"));
}

void CliExecutableTest::closedPipe_endsQuietly_data() {
    QTest::addColumn<qint64>("readBeforeClosing");
    // A file is written in pieces of about 1 MB here, the main thread's and the worker's
    // in turn: the reader goes away inside the first, the second or a later one.
    QTest::newRow("first piece") << qint64(10);
    QTest::newRow("second piece") << qint64(1500000);
    // The input below is 8 MiB of 16-byte lines, and each becomes 31 bytes, so more than 16
    // million bytes are to be written. Even this reader leaves long before the end.
    QTest::newRow("later piece") << qint64(5000000);
}

// As cat: a reader that goes away ends the program by SIGPIPE, without a message,
// whichever thread's write meets the closed pipe.
void CliExecutableTest::closedPipe_endsQuietly() {
    QFETCH(qint64, readBeforeClosing);
    QByteArray big;
    while (big.size() < 8 * 1024 * 1024) big += "かきくけこ\n";
    WriteBytes(path("big.txt"), big);
    QProcess shell;
    // PIPESTATUS belongs to bash, which sh need not be. The plain status of the pipeline would be
    // that of head, which succeeds.
    shell.start("bash", {"-c", QStringLiteral("'%1' '%2' | head -c %3 > /dev/null; exit ${PIPESTATUS[0]}")
                                   .arg(QStringLiteral(MAZEKO_CLI), path("big.txt"))
                                   .arg(readBeforeClosing)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    // A shell reports a command ended by a signal as 128 plus the signal's number, so on Linux,
    // where SIGPIPE is 13, this is 141.
    QCOMPARE(shell.exitCode(), 128 + SIGPIPE);
}

// A Shift_JIS locale of our own, so the machine's locales do not matter.
// A Japanese locale of our own in the test's folder (LOCPATH), so the machine's locales do
// not matter.
bool CliExecutableTest::makeLocale(const QString& name, const QString& charset) {
    QProcess localedef;
    // The slash in the output name makes localedef write a folder there and leave the system's
    // archive alone. Shift_JIS is not compatible with ASCII, which the option keeps it from
    // warning about.
    localedef.start("localedef", {"--no-warnings=ascii", "-i", "ja_JP", "-f", charset, path(name)});
    localedef.waitForFinished(60000);
    // The folder is the sign of success, because localedef can end with a nonzero code for mere
    // warnings although it has written the locale.
    return QFileInfo(path(name)).isDir();
}

// Gives the environment pairs to pass to Run or Shell. An empty list means that the locale could
// not be built; a caller must stop there, or its test would run under the machine's own locale.
QStringList CliExecutableTest::shiftJisLocale() {
    if (!makeLocale("ja_JP.SJIS", "SHIFT_JIS")) return {};
    return {"LOCPATH=" + dir_->path(), "LANG=ja_JP.SJIS", "LC_ALL=ja_JP.SJIS"};
}

void CliExecutableTest::localeCharset_shiftJis() {
    const QStringList sjis = shiftJisLocale();
    QVERIFY(!sjis.isEmpty());

    // 82 A9 is か and 82 CE is ば in Shift_JIS, so both the reading and the writing follow the
    // locale with no option given.
    const Result r = Run({}, "\x82\xA9\n", sjis);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("\x82\xA9\x82\xCE\n"));

    // Only Windows' CP932 has the fullwidth tilde; the system's Shift_JIS reads 81 60 as
    // the wave dash.
    WriteBytes(path("tilde.txt"), "\xEF\xBB\xBF" "～");
    // The UTF-8 mark in the file outweighs the locale for reading. The tilde is therefore read
    // without trouble, and it is the writing in Shift_JIS that fails.
    const Result refused = Run({path("tilde.txt")}, {}, sjis);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("U+FF5E"), refused.err.constData());
}

void CliExecutableTest::undecodableInput_isAnErrorWithItsOffset_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("reason");
    // Valid CP932: the charset the window would read it in is the hint.
    QTest::newRow("cp932 under a utf-8 locale") << QByteArray("\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\n")
                                                << QByteArray("byte 0 is not valid UTF-8 (it looks like CP932: try -f CP932)");
    // か and な take three bytes each and the line break one, so the FF is byte 7.
    QTest::newRow("bad byte later") << QByteArray("かな\n\xFF") << QByteArray("byte 7 is not valid UTF-8");
    // The offset is where the incomplete character starts, right after the three bytes of か, not
    // where the input runs out.
    QTest::newRow("cut-off sequence at the end") << QByteArray("か\xE3\x81") << QByteArray("byte 3 is not valid UTF-8");
    // The mark takes bytes 0 and 1 and 4B 30 the next two. The lone 0A at byte 4 is half a unit
    // and must be reported, not dropped.
    QTest::newRow("odd byte of utf-16") << QByteArray("\xFF\xFE\x4B\x30\x0A", 5)
                                        << QByteArray("byte 4 is not valid UTF-16LE");
}

// Nothing is replaced silently: the file is refused, and "-o f f" leaves f as it was.
void CliExecutableTest::undecodableInput_isAnErrorWithItsOffset() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, reason);
    WriteBytes(path("f.txt"), content);
    // Input and output are the same file, the case in which a write made too early would destroy
    // the only copy.
    const Result r = Run({"-o", path("f.txt"), path("f.txt")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, "mazeko-cli: " + path("f.txt").toUtf8() + ": " + reason + "\n");
    QCOMPARE(ReadBytes(path("f.txt")), content);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.txt"});
}

void CliExecutableTest::charsetOptions_readAndWriteOtherCharsets() {
    WriteBytes(path("cp932.txt"), "\x82\xA9\x81\x60\x5C\n");  // か～\ as Windows writes them
    const Result cp932 = Run({"-f", "CP932", path("cp932.txt")});
    QCOMPARE(cp932.err, QByteArray());
    QCOMPARE(cp932.out, QByteArray("かば～\\\n"));

    // iconv's UTF-16 starts the whole output with one mark; a mark still decides an input's
    // charset over -f.
    WriteBytes(path("euc.txt"), "\xA4\xAD\n");  // き
    WriteBytes(path("marked.txt"), "\xEF\xBB\xBF" "く");
    // -f EUC-JP applies to euc.txt, while marked.txt is read as UTF-8 because of its mark. The two
    // inputs thus differ in charset within one run and share one output.
    const Result utf16 = Run({"-f", "EUC-JP", "-t", "UTF-16", path("euc.txt"), path("marked.txt")});
    QCOMPARE(utf16.err, QByteArray());
    // Twelve bytes: two for the mark, six for き, び and the line break, four for く and ぶ. A second
    // mark before く would mean that the converter had been started anew for the second input.
    QCOMPARE(utf16.out, QByteArray("\xFF\xFE" "\x4D\x30\x73\x30\x0A\x00" "\x4F\x30\x76\x30", 12));  // きび\nくぶ

    // What it writes in a charset with a mark of its own, it reads back.
    const Result utf32 = Run({"-t", "UTF-32", "-o", path("utf32.txt")}, "こんにちは\n");
    QCOMPARE(utf32.exitCode, 0);
    // The mark of little-endian UTF-32 begins with FF FE, which is also the whole mark of
    // UTF-16LE. Reading the file back below fails if the shorter one is taken for it.
    QVERIFY(ReadBytes(path("utf32.txt")).startsWith(QByteArray("\xFF\xFE\0\0", 4)));
    const Result back = Run({"-r", "-f", "UTF-32", path("utf32.txt")});
    QCOMPARE(back.err, QByteArray());
    QCOMPARE(back.out, QByteArray("こんにちは\n"));

    // -o saves the converted text as it saves any other.
    WriteBytes(path("out.txt"), "old");
    const Result saved = Run({"-t", "EUC-JP", "-o", path("out.txt"), path("marked.txt")});
    QCOMPARE(saved.exitCode, 0);
    QCOMPARE(ReadBytes(path("out.txt")), QByteArray("\xA4\xAF\xA4\xD6"));  // くぶ
    // No -f is given, so the byte 82 after no lead byte is invalid as UTF-8 and the input is
    // refused. The EUC-JP text saved just before has to survive.
    const Result refused = Run({"-t", "EUC-JP", "-o", path("out.txt"), path("cp932.txt")});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(ReadBytes(path("out.txt")), QByteArray("\xA4\xAF\xA4\xD6"));
}

void CliExecutableTest::charsetOptions_unknownName_isUsageError() {
    WriteBytes(path("in.txt"), "か");
    const QList<QPair<QStringList, QByteArray>> cases = {
        {{"-f", "NO-SUCH-CHARSET", path("in.txt")}, "--from-code: unknown character set 'NO-SUCH-CHARSET'"},
        {{"--to-code=UTF-8//TRANSLIT", path("in.txt")}, "--to-code: unknown character set 'UTF-8//TRANSLIT'"},
        {{"-t", "UTF-8", "-t", "EUC-JP"}, "--to-code may be given only once"},
        // The converter drops blanks around a suffix and folds its case, and would obey it.
        {{"-t", "SHIFT_JIS//TRANSLIT ", path("in.txt")}, "--to-code: unknown character set 'SHIFT_JIS//TRANSLIT '"},
        {{"-t", "SHIFT_JIS//Ignore ,", path("in.txt")}, "--to-code: unknown character set 'SHIFT_JIS//Ignore ,'"},
        {{"-f", "EUC-JP/ /translit,", path("in.txt")}, "--from-code: unknown character set 'EUC-JP/ /translit,'"},
        {{"-t", "UTF-8//IGNORE, TRANSLIT", path("in.txt")},
         "--to-code: unknown character set 'UTF-8//IGNORE, TRANSLIT'"},
        // The converter would take these as the locale's charset.
        {{"-f", " ", path("in.txt")}, "--from-code needs the name of a character set"},
        {{"-t", "/", path("in.txt")}, "--to-code needs the name of a character set"},
        {{"--to-code=", path("in.txt")}, "--to-code needs the name of a character set"},
        {{"-t", " //TRANSLIT", path("in.txt")}, "--to-code needs the name of a character set"},
    };
    // The message is compared as a prefix, which leaves room for usage lines after it. in.txt is a
    // good file, so the character set's name is all that can be wrong where it is given.
    for (const auto& [arguments, message] : cases) {
        const Result r = Run(arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith("mazeko-cli: " + message), r.err.constData());
    }
}

void CliExecutableTest::undecodableInput_hintFollowsTheLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("C") << "C" << QByteArray("mazeko-cli: standard input: byte 0 is not valid UTF-8 "
                                            "(it looks like CP932: try -f CP932)\n");
    QTest::newRow("ja") << "ja_JP.UTF-8"
                        << QByteArray("mazeko-cli: 標準入力: バイト 0 は UTF-8 として正しくありません "
                                      "(CP932 のようです。-f CP932 を試してください)\n");
}

// From a pipe, which cannot be read again: what was read of it is enough.
void CliExecutableTest::undecodableInput_hintFollowsTheLanguage() {
    QFETCH(QString, locale);
    QFETCH(QByteArray, err);
    // The C locale is built into the C library and needs no files.
    if (locale != "C") {
        QVERIFY2(makeLocale(locale, "UTF-8"), qPrintable(locale));
    }
    // これはウィンドウズで書いたファイルです。 in CP932
    const QByteArray cp932("\x82\xB1\x82\xEA\x82\xCD\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x83\x59\x82\xC5"
                           "\x8F\x91\x82\xA2\x82\xBD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7\x81\x42\n");
    // LC_ALL outranks the other locale variables, but gettext lets LANGUAGE choose the translation
    // over it outside the C locale. It is emptied so that the tester's own setting cannot change
    // the message.
    const Result r = Run({}, cp932, {"LOCPATH=" + dir_->path(), "LANG=" + locale, "LC_ALL=" + locale, "LANGUAGE="});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, err);
}

// Names that are not UTF-8 open exactly the file named, and show escaped in messages.
void CliExecutableTest::fileNames_areBytes() {
    WriteBytes(path("ok.txt"), "か");
    // What a lossy decoding of the names would open instead.
    WriteBytes(path("\uFFFDt\uFFFD.txt"), "decoy");
    // The names come from printf inside the shell, where \351 is the single byte E9. A QString
    // argument could not carry such a byte to the program.
    QProcess shell;
    shell.setWorkingDirectory(dir_->path());
    shell.start("sh", {"-c", QStringLiteral("'%1' -o \"$(printf 'in\\351.txt')\" ok.txt && "
                                            "'%1' -o \"$(printf '\\351t\\351.txt')\" \"$(printf 'in\\351.txt')\" && "
                                            "cat \"$(printf '\\351t\\351.txt')\" && "
                                            "'%1' \"$(printf 'missing\\351.txt')\"; status=$?; "
                                            // Qt cannot remove what it cannot name.
                                            "rm -f \"$(printf 'in\\351.txt')\" \"$(printf '\\351t\\351.txt')\"; exit $status")
                                .arg(QStringLiteral(MAZEKO_CLI))});
    QVERIFY(shell.waitForFinished(60000));
    // か becomes かば in the first file, and translating that again gives かば for か and ばば for ば. The
    // cat therefore prints かばばば, which proves that the second run opened what the first had
    // written.
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("かばばば"));
    QCOMPARE(shell.readAllStandardError(), QByteArray("mazeko-cli: missing\\xE9.txt: No such file or directory\n"));
    // The script keeps the filter's status before it removes the files, since the status of rm
    // would otherwise be the one returned.
    QCOMPARE(shell.exitCode(), 1);
    QCOMPARE(ReadBytes(path("\uFFFDt\uFFFD.txt")), QByteArray("decoy"));
}

// With f.txt as input and as the target of >>, a filter that went ahead would keep finding its own
// output to read. The short limit on the wait catches that as a failure.
void CliExecutableTest::inputIsOutput_isRefused() {
    WriteBytes(path("f.txt"), QByteArray(600 * 1024, 'a'));
    WriteBytes(path("g.txt"), "か");
    QProcess shell;
    shell.setWorkingDirectory(dir_->path());
    shell.start("sh", {"-c", QStringLiteral("'%1' g.txt f.txt g.txt >> f.txt").arg(QStringLiteral(MAZEKO_CLI))});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 1);
    QCOMPARE(shell.readAllStandardError(), QByteArray("mazeko-cli: f.txt: input file is output file\n"));
    // The two かば come from g.txt, once before and once after the refused input. The old contents
    // stand unchanged in front of them because the shell opened the file for appending.
    QCOMPARE(ReadBytes(path("f.txt")), QByteArray(600 * 1024, 'a') + "かばかば");
}

void CliExecutableTest::openPipe_answersEachLineAtOnce_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("forward") << QStringList{} << QStringList{} << QByteArray("かな\n") << QByteArray("かばなば\n");
    QTest::newRow("reverse") << QStringList{"-r"} << QStringList{} << QByteArray("かばなば\n") << QByteArray("かな\n");
    // Two bytes could still be the start of a three-byte mark only if they matched it. The letter
    // a rules that out, so the program must not wait for a third byte.
    QTest::newRow("shorter than a mark") << QStringList{} << QStringList{} << QByteArray("a\n") << QByteArray("a\n");
    // A kana may have to wait for the next character, which could be a small kana belonging to it.
    // The X settles that for な and needs no waiting itself, so everything can come out before a
    // line break.
    QTest::newRow("kana without a line break") << QStringList{} << QStringList{} << QByteArray("かなX")
                                               << QByteArray("かばなばX");
    QTest::newRow("utf-16 mark") << QStringList{} << QStringList{} << QByteArray("\xFF\xFE\x4B\x30\x0A\x00", 6)
                                 << QByteArray("かば\n");
}

void CliExecutableTest::openPipe_answersEachLineAtOnce() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QProcess process;
    process.start(QStringLiteral(MAZEKO_CLI), arguments);
    QVERIFY(process.waitForStarted());
    process.write(line);
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // The answer may arrive in several pieces, so reading goes on until the expected length is
    // reached. If too little comes, the loop ends at the time limit and the comparison below shows
    // what did arrive.
    while (out.size() < expected.size() && timer.elapsed() < 10000 && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    QCOMPARE(out, expected);
    QCOMPARE(process.state(), QProcess::Running);  // the input is still open
    // Closing the channel is what ends the program. The exit code is checked afterwards to show
    // that answering early did not upset the normal ending.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
}

void CliExecutableTest::interruptedOutputFile_leavesNothing() {
    WriteBytes(path("out.txt"), "old");
    QProcess process;
    process.start(QStringLiteral(MAZEKO_CLI), {"-o", path("out.txt")});
    QVERIFY(process.waitForStarted());
    // 160,000 bytes a turn, far more than a pipe usually holds, so the data gets through only as
    // the filter reads. It is thus at work on the text when it is stopped.
    const QByteArray chunk = QByteArray("かきくけこ\n").repeated(10000);
    for (int i = 0; i < 20; ++i) {
        process.write(chunk);
        QVERIFY(process.waitForBytesWritten(10000));
    }
    // Sends SIGTERM. The write channel is still open, so the filter has not seen the end of its
    // input and cannot have completed the output file.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    // Qt calls any death by signal a CrashExit. The program must clean up and still die of the
    // signal, so that its caller can tell an interruption from an ordinary failure.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(ReadBytes(path("out.txt")), QByteArray("old"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
}

void CliExecutableTest::dashOutput_isStandardOutput() {
    const Result r = Run({"-o", "-"}, "か");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("かば"));
    // Looks in the test's working directory, which the child inherits from Run, for a file that
    // would be there if the dash had been taken as a name.
    QVERIFY(!QFile::exists("-"));
}

void CliExecutableTest::outputOntoNonFile_writesIntoIt_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("/dev/stdout, a pipe") << "printf 'か' | \"$CLI\" -o /dev/stdout | cat" << 0 << QByteArray("かば")
                                         << QByteArray();
    // The reader runs in the background because opening a FIFO for writing waits until someone
    // reads it. The wait makes sure that cat has finished with got before it is printed.
    QTest::newRow("fifo") << "mkfifo f && { cat f > got & printf 'か' | \"$CLI\" -o f; wait; cat got; }" << 0
                          << QByteArray("かば") << QByteArray();
    QTest::newRow("device") << "printf 'か' | \"$CLI\" -o /dev/null" << 0 << QByteArray() << QByteArray();
    // /dev/full accepts being opened and fails on writing with "No space left on device", so this
    // row tests the report of a failed write.
    QTest::newRow("device that fails") << "printf 'か' | \"$CLI\" -o /dev/full" << 1 << QByteArray()
                                       << QByteArray("mazeko-cli: /dev/full: No space left on device\n");
}

// Nothing to replace atomically: written into, as `>` writes, and no temporary file left.
void CliExecutableTest::outputOntoNonFile_writesIntoIt() {
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const Result r = Shell(script, dir_->path());
    QCOMPARE(r.err, err);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // QDir::System is needed for the FIFO itself to be listed, and QDir::Hidden for a dotted
    // temporary file. The rows without a FIFO leave the folder empty, and the loop has nothing to
    // check.
    for (const QString& name : QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QVERIFY2(name == "f" || name == "got", qPrintable(name));
}

// Every scan path this CPU has, forced by name, gives the same bytes; --version names the
// path in use, and a path the CPU lacks is refused rather than silently replaced.
void CliExecutableTest::scanPaths_eachForcedByName() {
    const QByteArray text = QByteArray("きゃかばッバァ😀ー\nabc かな\n").repeated(5000);
    // The scalar path serves as the measure for the others. Its own result is not compared with
    // fixed bytes here, so this test shows agreement between the paths, not correctness.
    const Result reference = Run({}, text, {"MAZEKO_SCAN=scalar"});
    QCOMPARE(reference.exitCode, 0);
    const Result version = Run({"--version"});
    const qsizetype at = version.out.indexOf("(this CPU: ");
    QVERIFY2(at >= 0, version.out.constData());
    const QByteArray list = version.out.mid(at + 11, version.out.indexOf(')', at) - at - 11);
    for (const QByteArray& listed : list.split(',')) {
        const QString path = QString::fromLatin1(listed.trimmed());
        const Result r = Run({}, text, {"MAZEKO_SCAN=" + path});
        QCOMPARE(r.out, reference.out);
        // The name is checked in --version as well, because equal output alone would not show that
        // the forced path was the one used.
        QVERIFY(Run({"--version"}, {}, {"MAZEKO_SCAN=" + path}).out.contains("scan: " + path.toLatin1() + " ("));
    }
    const Result missing = Run({}, "か", {"MAZEKO_SCAN=no-such-path"});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY2(missing.err.contains("MAZEKO_SCAN: no scan path 'no-such-path'"), missing.err.constData());
    QVERIFY(missing.out.isEmpty());
}

void CliExecutableTest::messages_followTheLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("C, missing file") << "C" << QStringList{"/nonexistent/x"}
                                     << QByteArray("mazeko-cli: /nonexistent/x: No such file or directory\n");
    QTest::newRow("C, wrong option") << "C" << QStringList{"--bogus"}
                                     << QByteArray("mazeko-cli: Unknown option 'bogus'.\n"
                                                   "Usage: mazeko-cli [--reverse | --kana] [-f NAME] [-t NAME] [-o OUTPUT] [FILE ...]\n"
                                                   "Try 'mazeko-cli --help' for more information.\n");
    QTest::newRow("ja, missing file") << "ja_JP.UTF-8" << QStringList{"/nonexistent/x"}
                                      << QByteArray("mazeko-cli: /nonexistent/x: そのようなファイルやディレクトリはありません\n");
    QTest::newRow("ja, wrong option") << "ja_JP.UTF-8" << QStringList{"--bogus"}
                                      << QByteArray("mazeko-cli: 'bogus' は未知のオプションです。\n"
                                                    "使い方: mazeko-cli [--reverse | --kana] [-f NAME] [-t NAME] [-o OUTPUT] [FILE ...]\n"
                                                    "詳しくは 'mazeko-cli --help' を見てください。\n");
    QTest::newRow("ja, not a regular file") << "ja_JP.UTF-8" << QStringList{"/dev/zero"}
                                            << QByteArray("mazeko-cli: /dev/zero: 通常のファイルではありません\n");
}

// Like coreutils: the language of LC_MESSAGES, the system's reasons included.
void CliExecutableTest::messages_followTheLanguage() {
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);
    if (locale != "C") {
        QVERIFY2(makeLocale(locale, "UTF-8"), qPrintable(locale));
    }
    const Result r = Run(arguments, {}, {"LOCPATH=" + dir_->path(), "LANG=" + locale, "LC_ALL=" + locale, "LANGUAGE="});
    // A missing file or a device gives 1 and a wrong option 2. The table has no column for the
    // code, so either is accepted and the message tells the cases apart.
    QVERIFY(r.exitCode == 1 || r.exitCode == 2);
    QCOMPARE(r.err, err);
}

void CliExecutableTest::standardInput_readsOnFromWhereItStands_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expectedFrom");  // the file whose translation comes out
    // Both dashes mean the same open file. The first reads it to its end and leaves the offset
    // there, so the second finds nothing and the text comes out once.
    QTest::newRow("- - reads it once") << R"("$CLI" - - < big.txt)" << "big.txt";
    // On a regular file the shell's read leaves the offset right after the line it took, so the
    // filter has to start there. Starting at byte 0 would bring "first line" back.
    QTest::newRow("after a line read by the shell") << R"({ read -r line; "$CLI"; } < big.txt)" << "rest.txt";
    // The filter's output is thrown away and cat prints whatever is left of the file. Nothing may
    // be left, even if the file was read by some means that does not move the offset.
    QTest::newRow("left at its end") << R"({ "$CLI" > /dev/null; cat; } < big.txt)" << "";
}

// As cat: a regular file on standard input is read on from where it stands, and left at its
// end, also on two threads.
void CliExecutableTest::standardInput_readsOnFromWhereItStands() {
    QFETCH(QString, script);
    QFETCH(QString, expectedFrom);
    const QByteArray big = BigText();
    WriteBytes(path("big.txt"), big);
    WriteBytes(path("rest.txt"), big.mid(big.indexOf('\n') + 1));
    // The expected bytes come from the filter itself, given the file by name. The test compares
    // two ways of reading and does not check the translation as such.
    const QByteArray expected = expectedFrom.isEmpty() ? QByteArray() : Run({path(expectedFrom)}).out;
    const Result r = Shell(script, dir_->path());
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    // The sizes are compared first for a readable failure. The contents go through QVERIFY, which
    // does not print megabytes of text when they differ.
    QCOMPARE(r.out.size(), expected.size());
    QVERIFY(r.out == expected);
}

void CliExecutableTest::invalidByte_endsTheTextThere_data() {
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("big");
    QTest::addColumn<QByteArray>("valid");
    QTest::addColumn<QByteArray>("endsWith");
    // か is held because a small kana might follow. At the invalid byte nothing more can follow, so
    // it must come out with its ば and not be lost.
    QTest::newRow("forward: the held kana gets its insertion") << false << false << QByteArray("あいか") << QByteArray("あばいびかば");
    // In reverse the last き is held to see whether a び comes after it. None does, so it is written
    // as it is, and かばき gives かき.
    QTest::newRow("reverse: the kana that could pair is kept") << true << false << QByteArray("かばき") << QByteArray("かき");
    QTest::newRow("forward, two threads") << false << true << QByteArray("あいか") << QByteArray("あばいびかば");
    QTest::newRow("reverse, two threads") << true << true << QByteArray("かばき") << QByteArray("かき");
}

// What comes out before an invalid byte is the translation of the text before it, as if the
// input ended there: on every scan path, from a file and from a pipe.
void CliExecutableTest::invalidByte_endsTheTextThere() {
    QFETCH(bool, reverse);
    QFETCH(bool, big);
    QFETCH(QByteArray, valid);
    QFETCH(QByteArray, endsWith);
    if (big) valid.prepend(BigText());
    WriteBytes(path("valid.txt"), valid);
    // 80 is a continuation byte, and after a complete character it cannot belong to anything. The
    // error therefore stands exactly at valid.size().
    WriteBytes(path("invalid.txt"), valid + "\x80");
    QStringList arguments;
    if (reverse) arguments << "--reverse";
    const QByteArray expected = Run(arguments + QStringList{path("valid.txt")}, {}, {"MAZEKO_SCAN=scalar"}).out;
    // Ties the reference run to fixed bytes. Without this, a mistake at the end of the text made
    // alike with and without the bad byte would go unseen.
    QVERIFY(expected.endsWith(endsWith));
    const QByteArray reason = "byte " + QByteArray::number(valid.size()) + " is not valid UTF-8";
    const QStringList paths = ScanPaths();
    QVERIFY(!paths.isEmpty());
    for (const QString& scan : paths) {
        // A file with a known size and a pipe that ends at some unknown point can be read in
        // different ways, so both are tried on each scan path.
        for (bool pipe : {false, true}) {
            const Result r = pipe ? Run(arguments, valid + "\x80", {"MAZEKO_SCAN=" + scan})
                                  : Run(arguments + QStringList{path("invalid.txt")}, {}, {"MAZEKO_SCAN=" + scan});
            QVERIFY2(r.out == expected, qPrintable(scan + (pipe ? " pipe" : " file")));
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(reason), r.err.constData());
        }
    }
}

void CliExecutableTest::loneSurrogate_isThatInputsError() {
    // After the mark come あ in bytes 2 and 3 and the high surrogate D800 in bytes 4 and 5. The
    // letter A follows where a low surrogate would have to stand, so byte 4 is the one reported,
    // and neither the A nor the line break comes out.
    WriteBytes(path("lone.txt"), QByteArray("\xFF\xFE\x42\x30\x00\xD8\x41\x00\x0A\x00", 10));
    WriteBytes(path("ok.txt"), "か");
    const Result r = Run({path("lone.txt"), path("ok.txt")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray("あばかば"));
    QCOMPARE(r.err, "mazeko-cli: " + path("lone.txt").toUtf8() + ": byte 4 is not valid UTF-16LE\n");
}

// Like an undecodable byte, a character the output cannot hold ends only its own input.
void CliExecutableTest::unencodableCharacter_isThatInputsError() {
    const QStringList sjis = shiftJisLocale();
    QVERIFY(!sjis.isEmpty());
    WriteBytes(path("emoji.txt"), "\xEF\xBB\xBF" "ab\nか😀");
    WriteBytes(path("ok.txt"), "\x82\xAB");  // き
    const Result r = Run({path("emoji.txt"), path("ok.txt")}, {}, sjis);
    QCOMPARE(r.exitCode, 1);
    // What stands before the emoji is written in full: ab, the line break, か as 82 A9 and its ば as
    // 82 CE. The second input follows directly with き and び, so the converter is still usable
    // after the refusal.
    QCOMPARE(r.out, QByteArray("ab\n\x82\xA9\x82\xCE\x82\xAB\x82\xD1"));
    // One line, in the locale's language: the input's name, its line, the character.
    QVERIFY2(r.err.startsWith("mazeko-cli: " + path("emoji.txt").toUtf8() + ": ") && r.err.count('\n') == 1 &&
                 r.err.contains(" 2 ") && r.err.contains("U+1F600") && r.err.contains("SHIFT_JIS"),
             r.err.constData());
}

void CliExecutableTest::unencodableCharacter_namesItsLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("lf") << QByteArray("a\n").repeated(100) + "😀" << QByteArray("line 101:");
    QTest::newRow("cr lf") << QByteArray("a\r\n").repeated(100) + "😀" << QByteArray("line 101:");
    QTest::newRow("cr") << QByteArray("a\r").repeated(100) + "😀" << QByteArray("line 101:");
    // The CR ends one read, its LF starts the next.
    QTest::newRow("cr lf across reads") << QByteArray(64 * 1024 - 1, 'x') + "\r\n😀" << QByteArray("line 2:");
}

void CliExecutableTest::unencodableCharacter_namesItsLine() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, line);
    WriteBytes(path("in.txt"), text);
    const Result r = Run({"-t", "SHIFT_JIS", path("in.txt")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(": " + line + " U+1F600 "), r.err.constData());
}

// 85 kana: 255 bytes, the longest name the file system takes.
void CliExecutableTest::longestName_isSaved() {
    const QString target = path(QString(85, u'か'));
    // The first run creates the file and the second replaces it. A temporary name made by adding
    // to the target's name would be longer than the file system allows, so the save must manage
    // without one.
    for (const QByteArray& input : {QByteArray("か"), QByteArray("き")}) {
        const Result r = Run({"-o", target}, input);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(ReadBytes(target), input + (input == "か" ? "ば" : "び"));
    }
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void CliExecutableTest::replacedOutputFile_isRefused_data() {
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("renamed over") << false;
    QTest::newRow("written into (second hard link)") << true;
}

// Another program moves its file to the output's name while the input is still being read.
void CliExecutableTest::replacedOutputFile_isRefused() {
    QFETCH(bool, hardLinked);
    WriteBytes(path("race.txt"), "old");
    // The second link changes how the result is saved: into the existing file, not by a rename
    // over it. The replacement must be noticed on both ways.
    if (hardLinked)
        QCOMPARE(::link(QFile::encodeName(path("race.txt")).constData(), QFile::encodeName(path("race.link")).constData()), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(path("in.fifo")).constData(), 0600), 0);
    // Held open for writing here, so the filter's read waits for the rest of the input.
    const int fifo = ::open(QFile::encodeName(path("in.fifo")).constData(), O_RDWR | O_CLOEXEC);
    // On Linux a FIFO opened for reading and writing does not wait for another end. The descriptor
    // also counts as a writer, so the filter sees no end of input until it is closed here.
    QVERIFY(fifo >= 0);
    QCOMPARE(::write(fifo, "か", 3), ssize_t(3));
    QProcess filter;
    filter.start(QStringLiteral(MAZEKO_CLI), {"-o", path("race.txt"), path("in.fifo")});
    QVERIFY(filter.waitForStarted());
    // Once it has read the first bytes, the filter has its output open and waits for more.
    auto unread = [fifo] {
        // Stays -1 if the ioctl fails, so a failure cannot be mistaken for an emptied FIFO.
        int n = -1;
        ::ioctl(fifo, FIONREAD, &n);
        return n;
    };
    // The count goes from 3, the bytes of か, to 0 when the filter has taken them. Replacing the
    // file before that could come before the output is opened, and then there would be nothing to
    // detect.
    QTRY_COMPARE_WITH_TIMEOUT(unread(), 0, 10000);
    WriteBytes(path("new.txt"), "other");
    // The rename puts a different file under the output's name, while the one the filter met at
    // its start lives on only through race.link, if that exists.
    QCOMPARE(::rename(QFile::encodeName(path("new.txt")).constData(), QFile::encodeName(path("race.txt")).constData()), 0);
    ::close(fifo);
    QVERIFY(filter.waitForFinished(30000));
    QCOMPARE(filter.exitCode(), 1);
    const QByteArray err = filter.readAllStandardError();
    QVERIFY2(err.contains("the file was replaced while being written"), err.constData());
    QCOMPARE(ReadBytes(path("race.txt")), QByteArray("other"));
    // race.link still names the original file. It must hold the old text, which shows that the
    // filter checked for the replacement before it wrote into that file.
    if (hardLinked) QCOMPARE(ReadBytes(path("race.link")), QByteArray("old"));
}

void CliExecutableTest::closedStandardDescriptor_isBadFileDescriptor_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("err");
    // In a pipeline the shell returns the status of the last command, which is the filter, so the
    // code checked is its own. An input this short may be written only at the very end, and that
    // late failure must be reported too.
    QTest::newRow("output, short input") << R"(printf 'abcdefg\n' | "$CLI" >&-)"
                                         << QByteArray("mazeko-cli: standard output: Bad file descriptor\n");
    // 200,000 letters without a line break or kana, enough to make the failure come up while input
    // is still being read. The message must be the same and appear once.
    QTest::newRow("output, long input") << R"(head -c 200000 /dev/zero | tr '\0' a | "$CLI" >&-)"
                                        << QByteArray("mazeko-cli: standard output: Bad file descriptor\n");
    QTest::newRow("input") << R"("$CLI" <&-)" << QByteArray("mazeko-cli: standard input: Bad file descriptor\n");
    QTest::newRow("help") << R"("$CLI" --help >&-)" << QByteArray("mazeko-cli: standard output: Bad file descriptor\n");
    QTest::newRow("version") << R"("$CLI" --version >&-)"
                             << QByteArray("mazeko-cli: standard output: Bad file descriptor\n");
    QTest::newRow("help into a full device") << R"("$CLI" --help >/dev/full)"
                                             << QByteArray("mazeko-cli: standard output: No space left on device\n");
}

void CliExecutableTest::closedStandardDescriptor_isBadFileDescriptor() {
    QFETCH(QString, script);
    QFETCH(QByteArray, err);
    // Fixes the language and the charset, since the expected messages are the English ones.
    const Result r = Shell(script, dir_->path(), {"LC_ALL=C.UTF-8"});
    QCOMPARE(r.err, err);
    QCOMPARE(r.exitCode, 1);
}

// Past `ulimit -f` the output file's write fails and is reported; nothing is left behind.
void CliExecutableTest::fileSizeLimit_failsAndLeavesNothing() {
    WriteBytes(path("in.txt"), QByteArray("かきくけこ\n").repeated(20000));
    WriteBytes(path("out.txt"), "old");
    // The shell counts the limit in blocks of 512 or 1024 bytes, so it is 32 or 64 KiB. The output
    // would be 620,000 bytes and exceeds either. Exit code 1 with a message also shows that
    // SIGXFSZ, sent at the limit, did not end the program.
    const Result r = Shell(R"(ulimit -f 64; "$CLI" -o out.txt in.txt)", dir_->path(), {"LC_ALL=C.UTF-8"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("File too large"), r.err.constData());
    QCOMPARE(ReadBytes(path("out.txt")), QByteArray("old"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"in.txt", "out.txt"}));
}

// Shell-quoted as coreutils shows them, so that each message stays one line.
void CliExecutableTest::controlCharactersInNames_areQuoted() {
    // The raw string needs a delimiter of its own because the script contains a parenthesis
    // followed by a quote, which would end a plain one. The names made are "no", a line break and
    // "such", then "it's" with a tab and the byte 1.
    const Result r = Shell(R"sh("$CLI" "$(printf 'no\nsuch')" "$(printf 'it'"'"'s\t\001')")sh", dir_->path(), {"LC_ALL=C.UTF-8"});
    QCOMPARE(r.exitCode, 1);
    // Ordinary characters stay in single quotes and control characters go into $'...', so the name
    // can be pasted back into a shell. The expected text is a raw string too, and its line breaks
    // are the ends of the two messages.
    QCOMPARE(r.err, QByteArray(R"(mazeko-cli: 'no'$'\n''such': No such file or directory
mazeko-cli: 'it'\''s'$'\t\001''': No such file or directory
)"));
}

// MeCab's rc file points at an empty folder, as if the dictionary were not installed.
void CliExecutableTest::kana_withoutDictionary_namesThePackage() {
    QVERIFY(QDir(dir_->path()).mkdir("dic"));
    WriteBytes(path("mecabrc"), "dicdir = " + QFile::encodeName(path("dic")) + "\n");
    // MECABRC makes MeCab read this rc file in place of the system's, so the result does not
    // depend on what is installed. With -o the failure must not leave an output file either.
    const Result r = Run({"--kana", "-o", path("out.txt")}, "東京", {"MECABRC=" + path("mecabrc")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.startsWith("mazeko-cli: ") && r.err.contains("install the package mecab-ipadic-utf8"),
             r.err.constData());
    QVERIFY(!QFile::exists(path("out.txt")));
}

// A dictionary whose words keep no reading where IPADIC or UniDic keep theirs.
void CliExecutableTest::kana_unsupportedDictionary_namesTheSupportedOnes() {
    // After the word, two context numbers and a cost come seven features, with the reading as the
    // sixth. IPADIC has it as the eighth, so the dictionary loads but offers no reading where one
    // is looked for.
    const QString dictionary = BuildDictionary(path("seven"), "東京,0,0,100,名詞,地名,*,*,東京,トウキョウ,トウキョウ\n",
                                               "名詞,*,*,*,*,*,*");
    if (dictionary.isEmpty()) QSKIP("MeCab's indexer (mecab-utils) is not installed");
    WriteBytes(path("mecabrc"), "dicdir = " + QFile::encodeName(dictionary) + "\n");
    const Result r = Run({"--kana"}, "東京", {"MECABRC=" + path("mecabrc")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.startsWith("mazeko-cli: ") && r.err.contains("the dictionaries supported are IPADIC, NAIST-jdic, UniDic") &&
                 r.err.contains(QFile::encodeName(dictionary)),
             r.err.constData());
}

// The dictionary is there, but its main file is damaged: the message names that file and
// MeCab's reason, not MeCab's trace, and does not ask for what is already installed.
void CliExecutableTest::kana_damagedDictionary_namesTheFile() {
    const QString installed = QStringLiteral("/var/lib/mecab/dic/debian");
    if (!QFile::exists(installed + QStringLiteral("/sys.dic"))) QSKIP("no dictionary installed");
    QVERIFY(QDir(dir_->path()).mkdir("dic"));
    // The other files are links to the installed dictionary, so sys.dic is the one thing wrong and
    // the message can be expected to name it.
    for (const char* name : {"dicrc", "char.bin", "matrix.bin", "unk.dic"})
        QVERIFY(QFile::link(installed + QLatin1Char('/') + QLatin1String(name), path("dic/") + QLatin1String(name)));
    WriteBytes(path("dic/sys.dic"), QByteArray(64, 'x'));
    WriteBytes(path("mecabrc"), "dicdir = " + QFile::encodeName(path("dic")) + "\n");
    const Result r = Run({"--kana"}, "東京", {"MECABRC=" + path("mecabrc"), "LC_ALL=C.UTF-8"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    const QByteArray sysDic = QFile::encodeName(path("dic/sys.dic"));
    QCOMPARE(r.err, "mazeko-cli: kanji cannot be read as kana: the dictionary file " + sysDic +
                        " is damaged (dictionary file is broken: " + sysDic + ")\n");
}

namespace {

// A sanitizer's options may name a file in the checkout, which another user need not be
// able to reach: such a child gets a copy in `folder`.
QStringList SanitizerOptionsReachableFrom(const QString& folder) {
    QString options = qEnvironmentVariable("TSAN_OPTIONS");
    // Takes the file name up to the next blank. When the variable is unset or names no such file
    // the function returns an empty list, and the child keeps the environment it inherits.
    const QRegularExpressionMatch named = QRegularExpression(QStringLiteral("suppressions=(\\S+)")).match(options);
    if (!named.hasMatch()) return {};
    const QString copy = folder + QStringLiteral("/tsan.supp");
    if (!QFile::copy(named.captured(1), copy)) return {};
    // The child runs as another user, who needs the read permission for others on the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return {QStringLiteral("TSAN_OPTIONS=") + options.replace(named.captured(1), copy)};
}

}  // namespace

// A process limit that leaves no second thread (as a container's tasks limit may): the
// two-thread file is translated on one, the same bytes out, with nothing to complain of.
// The input comes on standard input and the program is a copy in a folder of the test's,
// so that the user need not enter any other folder.
void CliExecutableTest::noSecondThread_sameOutputOnOne() {
    if (::geteuid() != 0) QSKIP("needs root to run as another user");
    WriteBytes(path("big.txt"), BigText());
    QVERIFY(QFile::copy(QStringLiteral(MAZEKO_CLI), path("mazeko-cli")));
    // QTemporaryDir makes its folder accessible to its owner alone. The other user must be able to
    // enter it to start the copied program.
    QVERIFY(::chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(path("mazeko-cli")).constData(), 0755) == 0);
    const Result free = Shell(R"(./mazeko-cli < big.txt)", dir_->path(), {"LC_ALL=C.UTF-8"});
    QCOMPARE(free.exitCode, 0);
    // The limit counts processes and threads per user and does not hold back root, so setpriv
    // changes the user first. prlimit then turns into the filter itself, which uses up the one
    // place allowed, and starting another thread fails.
    const Result limited = Shell(
        R"(setpriv --reuid=65534 --regid=65534 --clear-groups prlimit --nproc=1 "$PWD/mazeko-cli" < big.txt)",
        dir_->path(), QStringList{"LC_ALL=C.UTF-8"} + SanitizerOptionsReachableFrom(dir_->path()));
    QCOMPARE(limited.err, QByteArray());
    QCOMPARE(limited.exitCode, 0);
    // Compared with the unrestricted run on the same file, which had no such limit. QVERIFY keeps
    // a difference from printing megabytes.
    QVERIFY(limited.out == free.out);
}

// Supplies a main without a graphical application, so the tests need no display. The moc output is
// included after it because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(CliExecutableTest)
#include "test_cli_executable.moc"
