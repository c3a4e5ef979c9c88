#include "charset_hint.h"
#include "encoded_fixture.h"

#include "charset/text_file.h"

#include <QTemporaryFile>
#include <QtTest>

using namespace test_support;

namespace {

const QString kText = QStringLiteral("これはウィンドウズで書いたファイルです。\n二行目もあります。\n");

}  // namespace

class CharsetHintTest : public QObject {
    Q_OBJECT

private slots:
    void hint_data();
    void hint();
};

void CharsetHintTest::hint_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset");  // what the input was not valid in
    QTest::addColumn<QString>("source");      // file, whole pipe, start of a pipe
    QTest::addColumn<QByteArray>("hint");     // empty: none
    const QByteArray cp932 = Encoded(kText, "CP932");
    // A Windows file is pointed to Windows' mapping, as the window reads it: under
    // SHIFT_JIS, ～ and － would become 〜 and −, and ① would not be read at all.
    QTest::newRow("cp932 file under utf-8") << cp932 << QByteArray("UTF-8") << "file" << QByteArray("CP932");
    QTest::newRow("cp932 with ① and ～") << Encoded(QStringLiteral("①番目の項目～－\n"), "CP932") << QByteArray("UTF-8")
                                        << "file" << QByteArray("CP932");
    QTest::newRow("cp932 wave dash") << Encoded(QStringLiteral("今日は～晴れ"), "CP932") << QByteArray("UTF-8") << "file"
                                     << QByteArray("CP932");
    QTest::newRow("cp932 from a pipe") << cp932 << QByteArray("UTF-8") << "pipe" << QByteArray("CP932");
    // Nothing to hint: UTF-8 cut inside its first character, a CP932 file cut inside its
    // last under CP932 itself, an escape cut off under ISO-2022-JP.
    QTest::newRow("utf-8 starting mid-character") << kText.toUtf8().sliced(1) << QByteArray("UTF-8") << "file"
                                                  << QByteArray();
    QTest::newRow("short utf-8 cut at both ends") << QStringLiteral("こんにちは").toUtf8().sliced(1).chopped(1)
                                                  << QByteArray("UTF-8") << "pipe" << QByteArray();
    QTest::newRow("cp932 cut off under cp932") << cp932 + '\x82' << QByteArray("CP932") << "file" << QByteArray();
    QTest::newRow("escape cut off under iso-2022-jp") << QByteArray("a\x1b$") << QByteArray("ISO-2022-JP") << "pipe"
                                                      << QByteArray();
    QTest::newRow("euc-jp from a pipe under utf-8") << Encoded(kText, "EUC-JP") << QByteArray("UTF-8") << "pipe"
                                                    << QByteArray("EUC-JP");
    QTest::newRow("utf-8 file under shift_jis") << kText.toUtf8() << QByteArray("SHIFT_JIS") << "file" << QByteArray("UTF-8");
    // Text of another language that happens to decode in a Japanese charset: no hint.
    QTest::newRow("latin-1 under utf-8") << Encoded(QStringLiteral("À bientôt, Hélène !\n"), "ISO-8859-1")
                                         << QByteArray("UTF-8") << "file" << QByteArray();
    QTest::newRow("greek under utf-8") << Encoded(QStringLiteral("Καλημέρα κόσμε\n"), "ISO-8859-7") << QByteArray("UTF-8")
                                       << "file" << QByteArray();
    // The detector's answer, but the file is not valid there: no hint.
    QTest::newRow("cut off at the end of a file") << cp932 + '\x82' << QByteArray("UTF-8") << "file" << QByteArray();
    QTest::newRow("cut off at the end of a pipe") << cp932 + '\x82' << QByteArray("UTF-8") << "pipe" << QByteArray();
    // Only the start of a long pipe is kept: what comes later cannot spoil the hint.
    QByteArray longer;
    while (longer.size() < 3 * 64 * 1024) longer += cp932;
    QTest::newRow("start of a long pipe") << longer + "\xFF" << QByteArray("UTF-8") << "pipe" << QByteArray("CP932");
    QByteArray longerFile;
    while (longerFile.size() < 3 * 1024 * 1024) longerFile += cp932;
    QTest::newRow("file longer than the sample") << longerFile << QByteArray("UTF-8") << "file" << QByteArray("CP932");
    QTest::newRow("long file, bad at the end") << longer + "\xFF" << QByteArray("UTF-8") << "file" << QByteArray();
    // The whole file decides, as the window reads it: one stray half-width katakana after
    // the first MiB does not make a Windows file anything else.
    QByteArray stray;
    while (stray.size() < 1024 * 1024 + 4096) stray += cp932;
    stray += Encoded(QStringLiteral("漢字ｱ漢字"), "CP932");
    while (stray.size() < 2360000) stray += cp932;
    QTest::newRow("cp932, its only oddity after the first MiB") << stray << QByteArray("UTF-8") << "file" << QByteArray("CP932");
    // Foreign text is never taken for Japanese; short Japanese is.
    QTest::newRow("thai greeting") << Encoded(QStringLiteral("สวัสดีครับ"), "TIS-620") << QByteArray("UTF-8") << "file"
                                   << QByteArray();
    QTest::newRow("cp932 of kanji and windows' own symbols") << Encoded(QStringLiteral("㈱髙橋商事"), "CP932")
                                                             << QByteArray("UTF-8") << "file" << QByteArray("CP932");
    QTest::newRow("short kanji alone in cp932") << Encoded(QStringLiteral("東京都千代田区"), "CP932") << QByteArray("UTF-8")
                                                << "pipe" << QByteArray("CP932");
    // The start of the pipe reads as what failed later on.
    QTest::newRow("what it looks like is what failed") << longer + "\xFF" << QByteArray("cp932") << "pipe" << QByteArray();
}

void CharsetHintTest::hint() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    QFETCH(QString, source);
    QFETCH(QByteArray, hint);
    std::optional<QByteArray> found;
    QByteArrayView atHand = bytes;
    cli::HeldBytes input;
    if (source == "file") {
        QTemporaryFile file;
        QVERIFY(file.open());
        // The input starts after what was read before it.
        QCOMPARE(file.write("before" + bytes), bytes.size() + 6);
        QVERIFY(file.flush());
        found = cli::InputCharsetHint(int(file.handle()), 6, cli::HeldBytes(), charset);
    } else {
        for (qsizetype at = 0; at < bytes.size(); at += 1000)
            input.Keep(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1000, bytes.size() - at)));
        input.End();
        found = cli::InputCharsetHint(-1, -1, input, charset);
        atHand = input.bytes();
        // Only the start of a long pipe is at hand, up to its last line break (the fixtures
        // have no other blank or control).
        if (!input.whole()) atHand.truncate(atHand.lastIndexOf('\n') + 1);
    }
    QCOMPARE(found.value_or(QByteArray()), hint);
    // The hint is what the window reads the bytes at hand as, or nothing when it reads
    // them otherwise than whole in a new charset beyond ASCII.
    const charset::FileReading reading = charset::ReadTextFile(atHand, "UTF-8");
    const bool readWhole = !reading.failure && !reading.replaced;
    const bool beyondAscii =
        std::any_of(reading.text.cbegin(), reading.text.cend(), [](QChar c) { return c.unicode() > 0x7F; });
    if (found)
        QCOMPARE(*found, reading.charset);
    else
        QVERIFY2(!readWhole || !beyondAscii || charset::SameCharset(reading.charset, charset), reading.charset.constData());
    QVERIFY(!found || readWhole);
}

QTEST_GUILESS_MAIN(CharsetHintTest)
#include "test_charset_hint.moc"
