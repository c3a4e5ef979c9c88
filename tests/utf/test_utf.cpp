/*
 * Tests the conversions between UTF-8 and UTF-16, the recognition of an encoding name and the
 * mapping from an index to line and column. Decoding and round trips are compared with what Qt
 * produces for the same input, while the other tests compare with values written out in tables. In
 * those, a _data slot fills the rows and the slot of the same name fetches them by column name, so
 * the names and types in both must agree.
 */
#include "utf/text_position.h"
#include "utf/code_points.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringDecoder>
#include <QTest>

// The helper is checked against Qt's own conversions, which are the reference here.
class UtfTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds tests through the private slots and runs one once per row of the slot with the
    // same name plus _data, which it doesn't count as a test itself.
    void codePointAt_data();
    void codePointAt();
    void decodeUtf8_agreesWithQtOnEverySequence();
    void appendUtf8AndUtf16_roundTripLikeQt();
    void appendUtf16_replacesWhatIsNotUtf8_data();
    void appendUtf16_replacesWhatIsNotUtf8();
    void isUtf8Name_data();
    void isUtf8Name();
    void positionOf_countsEveryLineBreak_data();
    void positionOf_countsEveryLineBreak();
};

using utf::View;

void UtfTest::codePointAt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("codePoint");
    // Counted in UTF-16 units, and equal to the length of the text when every surrogate is paired:
    // "a𠮷b" has four units, so 4 means none was found.
    QTest::addColumn<int>("firstUnpaired");
    QTest::newRow("bmp") << QStringLiteral("かな") << 1 << 0x306Au << 2;
    QTest::newRow("pair") << QStringLiteral("a𠮷b") << 1 << 0x20BB7u << 4;
    QTest::newRow("second half alone") << QString(QChar(0xDFB7)) + u'x' << 0 << 0xDFB7u << 0;
    QTest::newRow("first half at the end") << QStringLiteral("x") + QChar(0xD842) << 1 << 0xD842u << 1;
    QTest::newRow("first half before text") << QString(QChar(0xD842)) + u'x' << 0 << 0xD842u << 0;
    QTest::newRow("pair then lone second") << QStringLiteral("𠮷") + QChar(0xDFB7) << 0 << 0x20BB7u << 2;
}

void UtfTest::codePointAt() {
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(uint, codePoint);
    QFETCH(int, firstUnpaired);
    QCOMPARE(uint(utf::CodePointAt(View(text), std::size_t(index))), codePoint);
    QCOMPARE(int(utf::FirstUnpairedSurrogate(View(text))), firstUnpaired);
}

// Every sequence of up to two bytes, and every lead byte with each second byte and a
// continuation after it: the strict step accepts exactly what Qt decodes without error.
void UtfTest::decodeUtf8_agreesWithQtOnEverySequence() {
    for (int lead = 0; lead < 256; ++lead) {
        for (int second = 0; second < 256; ++second) {
            const unsigned char bytes[4] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(second), 0x80, 0x80};
            char32_t c = 0;
            // Three outcomes are told apart: negative for an invalid sequence, 0 for one that is
            // cut short, otherwise the number of bytes used.
            const int length = utf::DecodeUtf8(bytes, 4, c);
            if (length < 0) {
                QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                // Qt gets only as many bytes as the lead calls for. With C3 41 that is two; the 80
                // bytes behind them would be errors on their own and make the check pass for any
                // input. Conversion to QString is what runs the decoder, so hasError() means
                // something only after it.
                const QString ignored = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(bytes), lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2));
                QVERIFY2(decoder.hasError(), qPrintable(QString::number(lead * 256 + second, 16)));
                continue;
            }
            const QByteArrayView sequence(reinterpret_cast<const char*>(bytes), length);
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                              QStringConverter::Flag::ConvertInitialBom);
            const QString text = decoder.decode(sequence);
            QVERIFY(!decoder.hasError());
            QCOMPARE(uint(c), text.toUcs4().value(0));
            if (length > 1) {
                // A valid sequence without its last byte must be reported as incomplete, not as
                // invalid: E3 81 80 gives 3, its first two bytes give 0.
                char32_t cut = 0;
                QCOMPARE(utf::DecodeUtf8(bytes, std::size_t(length - 1), cut), 0);
            }
        }
    }
}

void UtfTest::appendUtf8AndUtf16_roundTripLikeQt() {
    // The fixed seed makes each run test the same texts.
    QRandomGenerator random(2026);
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int k = 0; k < 50; ++k) {
            char32_t c = random.bounded(0x110000u);
            // A lone surrogate has no UTF-8 form and would come back as U+FFFD, so the round trip
            // could not match.
            if (utf::IsSurrogate(c)) c = 0x3042;
            text += QString::fromUcs4(&c, 1);
        }
        std::string utf8;
        utf::AppendUtf8(View(text), utf8);
        QCOMPARE(QByteArray::fromStdString(utf8), text.toUtf8());
        std::u16string back;
        utf::AppendUtf16(utf8, back);
        QCOMPARE(QString::fromStdU16String(back), text);
    }
}

void UtfTest::appendUtf16_replacesWhatIsNotUtf8_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("text");
    // The literal is split because \x80b would be read as a single hex escape. In these rows each
    // rejected byte yields its own U+FFFD.
    QTest::newRow("stray continuation") << QByteArray("a\x80" "b") << QStringLiteral("a\uFFFDb");
    QTest::newRow("cut at the end") << QByteArray("\xE3\x81") << QStringLiteral("\uFFFD\uFFFD");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
}

void UtfTest::appendUtf16_replacesWhatIsNotUtf8() {
    QFETCH(QByteArray, utf8);
    QFETCH(QString, text);
    std::u16string out;
    utf::AppendUtf16(utf8.toStdString(), out);
    QCOMPARE(QString::fromStdU16String(out), text);
}

void UtfTest::isUtf8Name_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << true;
    QTest::newRow("lower case, no dash") << QByteArray("utf8") << true;
    // Case, blanks, the dash and trailing slashes don't matter to the match.
    QTest::newRow("blanks and slashes") << QByteArray(" utf - 8//") << true;
    QTest::newRow("ISO-10646/UTF8/") << QByteArray("ISO-10646/UTF8/") << true;
    QTest::newRow("UTF-16") << QByteArray("UTF-16") << false;
    QTest::newRow("EUC-JP") << QByteArray("EUC-JP") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void UtfTest::isUtf8Name() {
    QFETCH(QByteArray, name);
    QFETCH(bool, utf8);
    QCOMPARE(utf::IsUtf8Name(name.toStdString()), utf8);
}

void UtfTest::positionOf_countsEveryLineBreak_data() {
    QTest::addColumn<QString>("text");  // the character looked for is the last
    QTest::addColumn<qint64>("line");
    // Lines and columns start at 1, and a column counts code points: in "c😀x" the x is at 3,
    // although it is the fourth UTF-16 unit.
    QTest::addColumn<qint64>("column");
    QTest::newRow("lf") << QStringLiteral("ab\nc😀x") << qint64(2) << qint64(3);
    QTest::newRow("cr lf") << QStringLiteral("ab\r\nc\r\nx") << qint64(3) << qint64(1);
    QTest::newRow("cr") << QString(QStringLiteral("a\r").repeated(100) + u'x') << qint64(101) << qint64(1);
    QTest::newRow("lf cr is two") << QStringLiteral("a\n\rbx") << qint64(3) << qint64(2);
}

void UtfTest::positionOf_countsEveryLineBreak() {
    QFETCH(QString, text);
    QFETCH(qint64, line);
    QFETCH(qint64, column);
    const utf::TextPosition position = utf::PositionOf(View(text), std::size_t(text.size() - 1));
    QCOMPARE(qint64(position.line), line);
    QCOMPARE(qint64(position.column), column);
    // Carries over from one call to the next whether the last unit was a CR, so that an LF opening
    // the next piece isn't counted again.
    bool afterCr = false;
    qint64 breaks = 0;
    // However the text is cut, a CR LF is one break.
    for (qsizetype i = 0; i < text.size(); ++i) breaks += utf::CountLineBreaks(View(text).substr(std::size_t(i), 1), afterCr);
    QCOMPARE(breaks, line - 1);
}

// Supplies main() without needing a display. The moc output is included below because the Q_OBJECT
// class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(UtfTest)
#include "test_utf.moc"
