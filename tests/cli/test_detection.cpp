// Which files are taken for Japanese, by the window and by the filter's hint alike: real
// texts in the charsets that detection must tell apart (detection/README.md), and short
// ones, where detection is hardest.
#include "encoded_fixture.h"
#include "filter.h"
#include "test_support.h"
#include "text_file_load.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace test_support;

namespace {

// The ":/" prefix is Qt's resource system, so these files have to be compiled into the test
// program; a new one needs an entry there as well as a row below.
QByteArray Fixture(const char* name) { return ReadBytes(QStringLiteral(":/detection/") + QLatin1String(name)); }

// The filter half looks only at the exception that ends the run, so the translated bytes can be
// dropped.
class Discard : public cli::Sink {
public:
    void Write(QByteArrayView) override {}
};

}  // namespace

// Writes each row's bytes to a file and gives it to the window's loader and to the filter, both
// told UTF-8. One expected value serves both halves, so a row cannot accept different answers from
// them.
class DetectionTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test by the _data suffix and runs it first to fill the table;
    // renaming one slot means renaming the other.
    void windowAndFilterAgree_data();
    void windowAndFilterAgree();
};

// Under a UTF-8 locale, as the tests run: every file here is not valid UTF-8.
void DetectionTest::windowAndFilterAgree_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("japanese");  // the charset it is read in; empty: not Japanese
    // Real files.
    QTest::newRow("big5, real") << Fixture("cpython-big5.txt") << QByteArray();
    QTest::newRow("gb2312, real") << Fixture("cpython-gb2312.txt") << QByteArray();
    QTest::newRow("gbk, real") << Fixture("cpython-gbk.txt") << QByteArray();
    QTest::newRow("euc-kr, real") << Fixture("cpython-euc_kr.txt") << QByteArray();
    QTest::newRow("cp949, real") << Fixture("cpython-cp949.txt") << QByteArray();
    QTest::newRow("koi8-r, real") << Fixture("cpython-module_koi8_r.py") << QByteArray();
    QTest::newRow("latin-1, real") << Fixture("cpython-module_iso_8859_1.py") << QByteArray();
    QTest::newRow("greek, real") << Fixture("hunspell-el_GR.txt") << QByteArray();
    QTest::newRow("thai, real") << Fixture("hunspell-th_TH.tis-620.txt") << QByteArray();
    QTest::newRow("windows-1251, real") << Fixture("hunspell-ru_RU.cp1251.txt") << QByteArray();
    QTest::newRow("koi8-r words, real") << Fixture("hunspell-ru_RU.koi8-r.txt") << QByteArray();
    // Names are compared as exact strings: a Shift_JIS file has to come back as "CP932".
    QTest::newRow("shift_jis, real") << Fixture("cpython-shift_jis.txt") << QByteArray("CP932");
    QTest::newRow("euc-jp, real") << Fixture("cpython-euc_jp.txt") << QByteArray("EUC-JP");
    QTest::newRow("iso-2022-jp, real") << Fixture("cpython-iso2022_jp.txt") << QByteArray("ISO-2022-JP");
    // Short foreign texts.
    QTest::newRow("thai greeting") << Encoded(QStringLiteral("สวัสดีครับ"), "TIS-620") << QByteArray();
    QTest::newRow("thai sentence") << Encoded(QStringLiteral("ขอบคุณมากครับ ยินดีที่ได้รู้จัก\n"), "TIS-620") << QByteArray();
    QTest::newRow("greek") << Encoded(QStringLiteral("Καλημέρα κόσμε\n"), "ISO-8859-7") << QByteArray();
    QTest::newRow("short greek") << Encoded(QStringLiteral("Γειά σου"), "ISO-8859-7") << QByteArray();
    QTest::newRow("koi8-r") << Encoded(QStringLiteral("Привет, мир!\n"), "KOI8-R") << QByteArray();
    QTest::newRow("windows-1251") << Encoded(QStringLiteral("Добрый день, как дела?\n"), "CP1251") << QByteArray();
    QTest::newRow("short windows-1251") << Encoded(QStringLiteral("Привет"), "CP1251") << QByteArray();
    QTest::newRow("vietnamese") << Encoded(QStringLiteral("Xin chào, bạn có khỏe không?\n"), "CP1258") << QByteArray();
    QTest::newRow("latin-1") << Encoded(QStringLiteral("À bientôt, Hélène !\n"), "ISO-8859-1") << QByteArray();
    // The bytes are 64 ED 61. ED 61 is broken UTF-8 but a well-formed double-byte pair in CP932,
    // so decoding without error does not prove a text Japanese.
    QTest::newRow("spanish latin-1 word") << Encoded(QStringLiteral("día"), "ISO-8859-1") << QByteArray();
    QTest::newRow("windows-1252") << Encoded(QStringLiteral("“Hello” – she said… ‘twice’.\n"), "CP1252") << QByteArray();
    QTest::newRow("big5") << Encoded(QStringLiteral("我們今天去學校。"), "BIG5") << QByteArray();
    QTest::newRow("gbk") << Encoded(QStringLiteral("我们今天去学校。"), "GBK") << QByteArray();
    // D6 D0 CE C4 is also two well-formed EUC-JP pairs, and four half-width katakana in CP932.
    QTest::newRow("short gbk") << Encoded(QStringLiteral("中文"), "GBK") << QByteArray();
    QTest::newRow("euc-kr") << Encoded(QStringLiteral("안녕하세요. 반갑습니다."), "EUC-KR") << QByteArray();
    QTest::newRow("short euc-kr") << Encoded(QStringLiteral("안녕하세요"), "EUC-KR") << QByteArray();
    // Japanese text, yet expected as not detected: unmarked UTF-16 is not guessed. In 53 30 93 30
    // 6B 30 61 30 6F 30 only the 93 of ん makes it invalid UTF-8.
    QTest::newRow("utf-16le without a mark") << Encoded(QStringLiteral("こんにちは"), "UTF-16LE") << QByteArray();
    QTest::newRow("utf-16be without a mark") << Encoded(QStringLiteral("日本語のテキスト"), "UTF-16BE") << QByteArray();
    // Short Japanese.
    QTest::newRow("cp932 kanji alone") << Encoded(QStringLiteral("東京都千代田区"), "CP932") << QByteArray("CP932");
    // ㈱, 髙 and ① are outside JIS X 0208, so a strict Shift_JIS table would not do here.
    QTest::newRow("cp932 windows' own symbols") << Encoded(QStringLiteral("㈱髙橋商事 ①"), "CP932") << QByteArray("CP932");
    QTest::newRow("cp932 half a line") << Encoded(QStringLiteral("今日はいい天気"), "CP932") << QByteArray("CP932");
    QTest::newRow("euc-jp half a line") << Encoded(QStringLiteral("今日はいい天気"), "EUC-JP") << QByteArray("EUC-JP");
    // A4 CF A4 A4 is just as valid in GBK, where it spells the same kana, and in CP932 as
    // half-width characters.
    QTest::newRow("euc-jp kana") << Encoded(QStringLiteral("はい"), "EUC-JP") << QByteArray("EUC-JP");
    QTest::newRow("iso-2022-jp kanji alone") << Encoded(QStringLiteral("東京都"), "ISO-2022-JP") << QByteArray("ISO-2022-JP");
    QTest::newRow("iso-2022-jp half a line") << Encoded(QStringLiteral("今日はいい天気"), "ISO-2022-JP")
                                             << QByteArray("ISO-2022-JP");
}

void DetectionTest::windowAndFilterAgree() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, japanese);
    // A fresh directory for each row, removed at the end, so the fixed name in.txt never meets an
    // earlier row's file.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    WriteBytes(path, bytes);

    const LoadedText window = LoadTextFile(path, "UTF-8");
    if (japanese.isEmpty()) {
        // Both conditions matter: the loader must stay with the charset it was given and report
        // replacements. The message shows which charset was guessed instead.
        QVERIFY2(window.replaced && window.charset == "UTF-8", window.charset.constData());
    } else {
        QCOMPARE(window.charset, japanese);
        QVERIFY(!window.replaced);
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Discard sink;
    QByteArray hint;
    bool failed = false;
    try {
        // The descriptor still belongs to the QFile, which has to outlive this call.
        cli::TranslateStream(int(file.handle()), QStringLiteral("in.txt"), false, "UTF-8", sink);
    } catch (const charset::Error& e) {
        // An error with another cause leaves this false, so the check for a failure below does not
        // take it for a decoding failure.
        failed = e.cause() == charset::Cause::Undecodable;
        hint = e.details().hint;
    }
    // ISO-2022-JP is 7-bit and so valid UTF-8 to the filter, which never guesses.
    if (japanese == "ISO-2022-JP") {
        // 東京都 is 45 6C 35 7E 45 54 between escape sequences, all below 80, so no error arises and
        // there is no hint to compare.
        QVERIFY(!failed);
        return;
    }
    QVERIFY(failed);
    // For a foreign row this demands an empty hint, so a wrong guess fails as surely as a missing
    // one.
    QCOMPARE(hint, japanese);
}

QTEST_GUILESS_MAIN(DetectionTest)
#include "test_detection.moc"
