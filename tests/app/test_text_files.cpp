/*
 * Runs LoadTextFile and SaveTextFile on real files in a temporary folder that init makes anew for
 * each test function and data row. Load tests write bytes, read them back and compare the text, in
 * some also the charset chosen and whether anything was replaced. Save tests compare the bytes on
 * disk and list the folder, so that a stray temporary file shows. Refusals are compared by their
 * message. Tests that need a resource limit or another user do that part in a child process, whose
 * exit status carries the result back.
 */
#include "child_process.h"
#include "encoded_fixture.h"
#include "error_of.h"
#include "root_cases.h"
#include "line_breaks.h"
#include "test_support.h"
#include "text_file_load.h"
#include "text_file_save.h"

#include "charset/decode.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <new>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using charset::DecodeReplacing;

using namespace test_support;

// Qt Test runs the private slots, and a slot whose name ends in _data fills the table for the slot
// of the same name without it. The two must keep matching names, and QFETCH must use the column
// names and types given there.
class TextFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void load_decodesAndNormalises_data();
    void load_decodesAndNormalises();
    void load_fileFromAnotherSystem_data();
    void load_fileFromAnotherSystem();
    void load_binaryFile_isReplacedNotRefused_data();
    void load_binaryFile_isReplacedNotRefused();
    void load_refusesWithOpenMessage_data();
    void load_refusesWithOpenMessage();
    void load_relativePathShownAbsolute();
    void load_fileLargerThanMemory_isOutOfMemory();

    void save_writesExactBytes_data();
    void save_writesExactBytes();
    void save_replacesExistingFileKeepingPermissions();
    void save_refusesWithCreateMessage_data();
    void save_refusesWithCreateMessage();
    void save_unencodableCharacter_leavesFileAlone();
    void save_failedWrite_leavesOldContent();
    void save_permissionDenied_forUnprivilegedUser();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Hidden and System are asked for so that dot files, fifos and sockets are listed too; folders
    // are not. The list comes sorted by name, which the comparisons with several names rely on.
    QStringList leftovers() const { return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // Owns the folder of the current row; destroying it deletes the folder with all that is in it.
    std::unique_ptr<QTemporaryDir> dir_;
};

// The new folder is made before the assignment destroys the old one, so two rows do not share a
// path, and fixed names such as out.txt start out absent.
void TextFilesTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // In an invalid QTemporaryDir filePath gives an empty string, so the tests would work on no
    // path at all; a failure here keeps the row from running.
    QVERIFY(dir_->isValid());
}

void TextFilesTest::load_decodesAndNormalises_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The literal is split after the mark because a hex escape takes all hex digits that follow:
    // in the rows whose text begins with a, \xBFa would be one escape.
    QTest::newRow("utf-8 mark, lf") << QByteArray("\xEF\xBB\xBF" "か\nき") << QStringLiteral("か\r\nき");
    // The length is given because the bytes hold NULs, at the first of which a plain C string
    // would end. The lone CR, 0D 00, must come out as CR LF.
    QTest::newRow("utf-16le, cr") << QByteArray("\xFF\xFE\x41\x00\x0D\x00\x42\x00", 8) << QStringLiteral("A\r\nB");
    // Five bytes: a, NUL, b, CR, LF. The NUL must not end the text, and a CR LF already there must
    // not be doubled.
    QTest::newRow("NUL kept") << QByteArray("a\0b\r\n", 5) << QString(QStringLiteral("a%1b\r\n")).arg(QChar(0));
    QTest::newRow("empty") << QByteArray() << QString();
    // Only the first mark is a mark: the text after it starts with U+FEFF.
    QTest::newRow("second utf-8 mark kept") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << QStringLiteral("\uFEFFa");
    QTest::newRow("second utf-16le mark kept") << QByteArray("\xFF\xFE\xFF\xFE\x61\x00", 6) << QStringLiteral("\uFEFFa");
    QTest::newRow("second utf-16be mark kept") << QByteArray("\xFE\xFF\xFE\xFF\x00\x61", 6) << QStringLiteral("\uFEFFa");
}

void TextFilesTest::load_decodesAndNormalises() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    WriteBytes(path("in.txt"), bytes);
    // UTF-8 is just the locale's charset here; in the UTF-16 rows the mark in the file overrides
    // it.
    QCOMPARE(LoadTextFile(path("in.txt"), "UTF-8").text, text);
}

void TextFilesTest::load_fileFromAnotherSystem_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("charset");  // what the file is read as
    QTest::addColumn<QString>("text");        // empty: the locale's replacing decode
    const QByteArray utf8 = "UTF-8";
    // Ends in a bare LF, so the test passes the expected text through ToCrLf before comparing it.
    const QString sentence = QStringLiteral("日本語のテキストです。このファイルは古いシステムで作りました。\n");
    // Japanese, in each legacy charset, short ones included: read as what reads as Japanese.
    QTest::newRow("cp932") << Encoded(sentence, "CP932") << utf8 << QByteArray("CP932") << sentence;
    // The save test further down shows that Shift_JIS has no place for this ～ (U+FF5E), so the
    // name CP932 matters here and is not just another spelling.
    QTest::newRow("cp932's own ～ and ①") << Encoded(QStringLiteral("～①"), "CP932") << utf8 << QByteArray("CP932")
                                         << QStringLiteral("～①");
    QTest::newRow("short cp932") << Encoded(QStringLiteral("はい"), "CP932") << utf8 << QByteArray("CP932")
                                 << QStringLiteral("はい");
    // Half-width katakana are single bytes in CP932 and kana are pairs: C3 BD C4 for ﾃｽﾄ, then 82
    // C5 82 B7 for です.
    QTest::newRow("cp932 in half-width katakana and kana") << Encoded(QStringLiteral("ﾃｽﾄです"), "CP932") << utf8
                                                          << QByteArray("CP932") << QStringLiteral("ﾃｽﾄです");
    QTest::newRow("euc-jp") << Encoded(sentence, "EUC-JP") << utf8 << QByteArray("EUC-JP") << sentence;
    QTest::newRow("short euc-jp テスト") << Encoded(QStringLiteral("テスト"), "EUC-JP") << utf8 << QByteArray("EUC-JP")
                                      << QStringLiteral("テスト");
    // The bytes A4 CF A4 A4 are also valid CP932, as four half-width characters. Validity alone
    // cannot settle this row; the reading that looks more like Japanese has to win.
    QTest::newRow("short euc-jp はい") << Encoded(QStringLiteral("はい"), "EUC-JP") << utf8 << QByteArray("EUC-JP")
                                    << QStringLiteral("はい");
    // ISO-2022-JP uses 7-bit bytes alone, so the file is valid UTF-8 as well. Its escape sequences
    // have to be noticed before the locale's charset is accepted, or the text would show as ASCII
    // litter.
    QTest::newRow("iso-2022-jp") << Encoded(sentence, "ISO-2022-JP") << utf8 << QByteArray("ISO-2022-JP") << sentence;
    QTest::newRow("short iso-2022-jp") << Encoded(QStringLiteral("テスト"), "ISO-2022-JP") << utf8
                                       << QByteArray("ISO-2022-JP") << QStringLiteral("テスト");
    QTest::newRow("iso-2022-jp under shift_jis") << Encoded(sentence, "ISO-2022-JP") << QByteArray("SHIFT_JIS")
                                                 << QByteArray("ISO-2022-JP") << sentence;
    QTest::newRow("cp932 under euc-jp") << Encoded(sentence, "CP932") << QByteArray("EUC-JP") << QByteArray("CP932")
                                        << sentence;
    // 日 is C6 FC in EUC-JP. SHIFT_JIS reads C6 as a half-width katakana and can start no character
    // with FC, so the locale's charset drops out. The next row has no such byte and therefore
    // stays with the locale.
    QTest::newRow("euc-jp under shift_jis") << Encoded(sentence, "EUC-JP") << QByteArray("SHIFT_JIS")
                                            << QByteArray("EUC-JP") << sentence;
    // Valid in the locale's charset, which the system's own files are in: read in it.
    QTest::newRow("valid under shift_jis") << Encoded(QStringLiteral("テスト"), "EUC-JP") << QByteArray("SHIFT_JIS")
                                           << QByteArray("SHIFT_JIS") << QStringLiteral("･ﾆ･ｹ･ﾈ");
    // Larger than the sample the candidates are ranked on, with a long English start.
    const QString preamble = QString(QStringLiteral("This line is plain ASCII.\n")).repeated(4000);
    // The preamble is 26 bytes repeated 4000 times, 104,000 bytes that read alike in UTF-8, CP932
    // and EUC-JP. A choice made on the start of the file alone would have nothing to go by.
    QTest::newRow("large euc-jp") << Encoded(preamble + sentence.repeated(2000), "EUC-JP") << utf8 << QByteArray("EUC-JP")
                                  << preamble + sentence.repeated(2000);
    // The sentence takes 63 bytes, so this is 189,000 bytes with Japanese from the start. A sample
    // cut at a fixed size can end inside a two-byte character, which must not count against CP932.
    QTest::newRow("large cp932") << Encoded(sentence.repeated(3000), "CP932") << utf8 << QByteArray("CP932")
                                 << sentence.repeated(3000);
    // Not Japanese: the locale's charset, with what it cannot read replaced.
    QTest::newRow("utf-8 cut in its last character") << QByteArray("こんにちは。").chopped(2) << utf8 << utf8
                                                     << QStringLiteral("こんにちは\uFFFD");
    // ト is A5 C8, and the chop leaves A5 alone at the end, which becomes one U+FFFD. Damage of
    // this kind must not make the loader leave the locale's charset.
    QTest::newRow("euc-jp locale, cut in its last character") << Encoded(QStringLiteral("テスト"), "EUC-JP").chopped(1)
                                                              << QByteArray("EUC-JP") << QByteArray("EUC-JP")
                                                              << QStringLiteral("テス\uFFFD");
    // À is C0 in ISO-8859-1, a byte that occurs nowhere in UTF-8, so a strict reading fails. From
    // this row to the last the loader must still stay with UTF-8 and not take the bytes for
    // Japanese.
    QTest::newRow("latin-1") << Encoded(QStringLiteral("À bientôt, mon ami.\n"), "ISO-8859-1") << utf8 << utf8 << QString();
    QTest::newRow("short latin-1") << Encoded(QStringLiteral("À bientôt"), "ISO-8859-1") << utf8 << utf8 << QString();
    QTest::newRow("windows-1252 smart quotes")
        << Encoded(QStringLiteral("“Hello” – she said… ‘twice’.\n"), "CP1252") << utf8 << utf8 << QString();
    QTest::newRow("windows-1252 accents") << Encoded(QStringLiteral("Café déjà vu — naïve façade.\n"), "CP1252") << utf8
                                          << utf8 << QString();
    QTest::newRow("big5") << Encoded(QStringLiteral("我們今天去學校。"), "BIG5") << utf8 << utf8 << QString();
    QTest::newRow("gbk") << Encoded(QStringLiteral("我们今天去学校。"), "GBK") << utf8 << utf8 << QString();
    // D6 D0 CE C4 is four half-width katakana in CP932 and two well-formed pairs in EUC-JP. Both
    // candidates can read it, so it has to be turned down for what it says.
    QTest::newRow("short gbk") << Encoded(QStringLiteral("中文"), "GBK") << utf8 << utf8 << QString();
    QTest::newRow("euc-kr") << Encoded(QStringLiteral("안녕하세요. 반갑습니다."), "EUC-KR") << utf8 << utf8 << QString();
    QTest::newRow("short euc-kr") << Encoded(QStringLiteral("안녕"), "EUC-KR") << utf8 << utf8 << QString();
    // Of the bytes 53 30 93 30 6B 30 61 30 6F 30 only 93 is outside ASCII. In UTF-8 it is a stray
    // continuation byte, and in CP932 a lead byte that 30 cannot follow.
    QTest::newRow("utf-16le without a mark") << Encoded(QStringLiteral("こんにちは"), "UTF-16LE") << utf8 << utf8 << QString();
    // UTF-8 damaged in the middle reads in CP932 as kanji and lone half-width katakana.
    QTest::newRow("utf-8 with a byte lost") << QByteArray("こんにちは、あいうえお").remove(4, 1) << utf8 << utf8 << QString();
    // 23 bytes repeated 5000 times, 115,000 in all: a size like that of the large Japanese rows
    // must not change the outcome of the short Latin ones.
    QTest::newRow("large latin-1") << Encoded(QStringLiteral("Façade à la française.\n").repeated(5000), "ISO-8859-1")
                                   << utf8 << utf8 << QString();
}

// Through the load code, as the window opens a file.
void TextFilesTest::load_fileFromAnotherSystem() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, charset);
    QFETCH(QString, text);
    WriteBytes(path("in.txt"), bytes);
    const LoadedText loaded = LoadTextFile(path("in.txt"), locale);
    QCOMPARE(loaded.charset, charset);
    // An empty expected text is a marker, so a row that really expects no text cannot go into this
    // table: it would be required to have replacements.
    if (text.isEmpty()) {
        QCOMPARE(loaded.text, ToCrLf(DecodeReplacing(bytes, locale)));
        // Shows that the row tests what it is meant to: were the bytes valid in the locale's
        // charset, the comparison above would hold without any replacing.
        QVERIFY(loaded.replaced);
    } else {
        QCOMPARE(loaded.text, ToCrLf(text));
        // The flag is derived from the expected text: true for テス followed by U+FFFD, false for a
        // sentence that was read whole. A row whose file truly contains U+FFFD would not fit this
        // rule.
        QCOMPARE(loaded.replaced, text.contains(QChar(QChar::ReplacementCharacter)));
    }
}

void TextFilesTest::load_binaryFile_isReplacedNotRefused_data() {
    QTest::addColumn<QByteArray>("charset");
    QTest::newRow("utf-8") << QByteArray("UTF-8");
    QTest::newRow("euc-jp") << QByteArray("EUC-JP");
    QTest::newRow("shift_jis") << QByteArray("SHIFT_JIS");
}

// Valid in no charset: every candidate is tried and refused, and the locale's charset
// replaces what it cannot read, as before.
void TextFilesTest::load_binaryFile_isReplacedNotRefused() {
    QFETCH(QByteArray, charset);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(1701);
    QByteArray bytes(256 * 1024, Qt::Uninitialized);
    // Fills 65,536 words of four bytes. The size has to stay a multiple of 4, or the last bytes
    // would be left uninitialized.
    rng.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    bytes[0] = 'x';  // no mark
    WriteBytes(path("random.bin"), bytes);
    const QString text = LoadTextFile(path("random.bin"), charset).text;
    QCOMPARE(text, ToCrLf(DecodeReplacing(bytes, charset)));
    // Without this the comparison could pass on bytes that happened to be valid and needed no
    // replacing.
    QVERIFY(text.contains(QChar(QChar::ReplacementCharacter)));
}

// The English reasons are the system's own texts for the error codes, the Japanese ones the
// program's. The comparison is exact, so the test depends on system messages being untranslated.
void TextFilesTest::load_refusesWithOpenMessage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing.txt" << "No such file or directory";
    QTest::newRow("folder") << "folder" << "Is a directory";
    // Opening a fifo for reading normally blocks until a writer comes, and none does here. A
    // loader that opened it in the plain way would hang instead of giving this message.
    QTest::newRow("fifo") << "fifo" << "通常のファイルではありません";
    QTest::newRow("path through a regular file") << "plain.txt/inner.txt" << "Not a directory";
    // Linux answers open on a socket file with ENXIO, whose text this is.
    QTest::newRow("socket") << "socket" << "No such device or address";
    // The device has no end, so it must be refused before anything tries to read all of it.
    QTest::newRow("device") << "/dev/zero" << "通常のファイルではありません";
    // A mark is a promise of UTF-8: after it an invalid byte is refused, whereas the same byte in
    // a file without a mark would be replaced.
    QTest::newRow("invalid utf-8 after mark") << "bad-utf8.txt" << "UTF-8 の印がありますが、正しい UTF-8 ではありません";
}

// Sets up all the obstacles for each row and then loads the one the row names. The folder is new
// each time, so mkdir, mkfifo and bind do not meet leftovers.
void TextFilesTest::load_refusesWithOpenMessage() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    QCOMPARE(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    WriteBytes(path("plain.txt"), "x");
    WriteBytes(path("bad-utf8.txt"), "\xEF\xBB\xBF" "ok\xFF");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path("socket"));
    // sun_path is a short fixed array and qstrcpy does not check its room, so a long temporary
    // path must stop the test here. The strict less-than leaves space for the final NUL.
    QVERIFY(socketPath.size() < qsizetype(sizeof address.sun_path));
    qstrcpy(address.sun_path, socketPath.constData());
    // bind alone creates the socket file; nothing has to listen on it.
    QCOMPARE(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // /dev/zero must be used as it stands, because QTemporaryDir::filePath does not accept
    // absolute names.
    const QString full = name.startsWith('/') ? name : path(name);
    QCOMPARE(ErrorOf([&] { LoadTextFile(full, "UTF-8"); }),
             QStringLiteral("ファイル %1 は開けません。 %2 ").arg(full, reason));
    close(sock);
}

void TextFilesTest::load_relativePathShownAbsolute() {
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir_->path());
    const QString message = ErrorOf([] { LoadTextFile("missing.txt", "UTF-8"); });
    // The current folder belongs to the whole process. It is put back before the check, since a
    // failing QVERIFY2 returns at once and would leave later tests in a folder about to be
    // deleted.
    QDir::setCurrent(before);
    QVERIFY2(message.startsWith(QStringLiteral("ファイル %1 は").arg(path("missing.txt"))), qPrintable(message));
}

// A sparse file of 3 GiB: its size needs 64 bits, and it cannot fit under a 1 GiB limit.
void TextFilesTest::load_fileLargerThanMemory_isOutOfMemory() {
    if (kUnderAddressSanitizer) QSKIP("RLIMIT_AS and AddressSanitizer's shadow memory do not mix");
    const QString big = path("big.txt");
    {
        // The block closes the file before the child process opens it.
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The LL matters: 3 << 30 does not fit in a 32-bit int. resize writes no data, so the file
        // takes up hardly any disk space.
        QVERIFY(file.resize(3LL << 30));
    }
    // The limit covers a whole process and an ordinary user cannot raise a lowered hard limit
    // again, so it is set in a child and the other tests keep their memory.
    const int status = RunInChild([&] {
        const rlimit limit{1LL << 30, 1LL << 30};
        setrlimit(RLIMIT_AS, &limit);
        // The status tells the outcomes apart: 0 for the expected bad_alloc, 2 for another
        // exception, 1 when the load returned normally.
        try {
            LoadTextFile(big, "UTF-8");
        } catch (const std::bad_alloc&) {
            return 0;
        } catch (...) {
            return 2;
        }
        return 1;
    });
    QCOMPARE(status, 0);
}

void TextFilesTest::save_writesExactBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");
    // In UTF-8 a mark is written even before an empty text, while the Shift_JIS row below gives a
    // file of no bytes.
    QTest::newRow("empty, utf-8") << "" << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("empty, shift_jis") << "" << QByteArray("Shift_JIS") << QByteArray();
    QTest::newRow("abc, shift_jis") << "abc" << QByteArray("Shift_JIS") << QByteArray("abc");
    QTest::newRow("two lines, shift_jis") << "a\r\nb" << QByteArray("Shift_JIS") << QByteArray("a\r\nb");
    QTest::newRow("kana, utf-8") << "かば" << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF" "かば");
    QTest::newRow("kana, euc-jp") << "かば" << QByteArray("EUC-JP") << QByteArray("\xA4\xAB\xA4\xD0");
    // The text's own U+FEFF follows the mark that saving adds. Loading takes off just the first,
    // so such a text survives being saved and loaded.
    QTest::newRow("leading U+FEFF, utf-8") << QStringLiteral("\uFEFFa") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a");
}

void TextFilesTest::save_writesExactBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    SaveTextFile(path("out.txt"), text, charset::SaveFormatFor(charset));
    QCOMPARE(ReadBytes(path("out.txt")), bytes);
    // A single name shows that no helper file was left beside the target.
    QCOMPARE(leftovers(), QStringList{"out.txt"});
}

void TextFilesTest::save_replacesExistingFileKeepingPermissions() {
    const QString target = path("out.txt");
    // Longer than the new text, so that writing over it without cutting it short would leave a
    // tail behind.
    WriteBytes(target, "old content that is longer");
    // 0640 is neither the 0600 common for temporary files nor the usual 0644, so the mode can
    // hardly come out right by accident.
    QVERIFY(chmod(QFile::encodeName(target).constData(), 0640) == 0);
    SaveTextFile(target, QStringLiteral("new"), charset::SaveFormatFor("Shift_JIS"));
    QCOMPARE(ReadBytes(target), QByteArray("new"));
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask drops the file type from st_mode and keeps the permission bits with setuid, setgid
    // and sticky.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
}

void TextFilesTest::save_refusesWithCreateMessage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "no-such-folder/out.txt" << "No such file or directory";
    QTest::newRow("path through a regular file") << "plain.txt/out.txt" << "Not a directory";
    QTest::newRow("folder") << "folder" << "Is a directory";
    // Putting a finished file in place by renaming would succeed on a fifo and destroy it, so the
    // kind of target has to be checked beforehand.
    QTest::newRow("fifo") << "fifo" << "通常のファイルではありません";
}

void TextFilesTest::save_refusesWithCreateMessage() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    QCOMPARE(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    WriteBytes(path("plain.txt"), "keep");
    QCOMPARE(ErrorOf([&] { SaveTextFile(path(name), QStringLiteral("text"), charset::SaveFormatFor("UTF-8")); }),
             QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(path(name), reason));
    // From here on the refused save must have changed nothing: the file in the way keeps its
    // content, and the folder and the fifo are still what they were.
    QCOMPARE(ReadBytes(path("plain.txt")), QByteArray("keep"));
    QVERIFY(QFileInfo(path("folder")).isDir());
    QCOMPARE(QFileInfo(path("fifo")).isFile(), false);
    QCOMPARE(leftovers(), (QStringList{"fifo", "plain.txt"}));
}

void TextFilesTest::save_unencodableCharacter_leavesFileAlone() {
    const QString target = path("out.txt");
    WriteBytes(target, "old");
    // Line and character are counted from 1 and CR LF is one break: a and b come before ～ on the
    // second line, hence 2 行 3 文字目.
    const QString message = ErrorOf([&] { SaveTextFile(target, QStringLiteral("一行目\r\nab～c"), charset::SaveFormatFor("Shift_JIS")); });
    QCOMPARE(message, QStringLiteral("ファイル \"%1\" を作成できません。2 行 3 文字目の 「～」(U+FF5E) は Shift_JIS で書けません")
                          .arg(target));
    QCOMPARE(ReadBytes(target), QByteArray("old"));
    QCOMPARE(leftovers(), QStringList{"out.txt"});
}

// The disk filling up, as a file-size limit in a child process.
void TextFilesTest::save_failedWrite_leavesOldContent() {
    const QString target = path("out.txt");
    WriteBytes(target, "old");
    const int status = RunInChild([&] {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with EFBIG, the File too large of the message.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // 100,000 kana of three bytes and the mark make 300,003 bytes, far beyond the 4096
        // allowed, so the write must fail part of the way.
        const QString message = ErrorOf([&] { SaveTextFile(target, QString(100000, u'か'), charset::SaveFormatFor("UTF-8")); });
        return message == QStringLiteral("ファイル \"%1\" を作成できません。File too large").arg(target) ? 0 : 1;
    });
    QCOMPARE(status, 0);
    // Checked in the parent, after the child has ended: a half-written file must not have taken
    // the place of the old one.
    QCOMPARE(ReadBytes(target), QByteArray("old"));
    QCOMPARE(leftovers(), QStringList{"out.txt"});
}

// Root ignores permission bits, so the refusal is provoked as an unprivileged user.
void TextFilesTest::save_permissionDenied_forUnprivilegedUser() {
    MAZEKO_ROOT_CASE(true);  // to switch to an unprivileged user
    // QTemporaryDir makes its folder 0700, which would shut the other user out altogether. With
    // 0755 that user can reach the file but cannot create anything next to it.
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
    const QString target = path("out.txt");
    WriteBytes(target, "old");
    const int status = RunAsNobody([&] {
        const QString message = ErrorOf([&] { SaveTextFile(target, QStringLiteral("new"), charset::SaveFormatFor("UTF-8")); });
        return message == QStringLiteral("ファイル \"%1\" を作成できません。Permission denied").arg(target) ? 0 : 1;
    });
    QCOMPARE(status, 0);
    QCOMPARE(ReadBytes(target), QByteArray("old"));
}

// Runs with a QCoreApplication, so the tests need no display. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TextFilesTest)
#include "test_text_files.moc"
