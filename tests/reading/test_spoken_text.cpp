/*
 * Checks how text is turned into what is said aloud: digits into numerals or kana, iteration marks
 * into the kana they repeat, and whole texts into kana. The first two steps are plain functions on
 * strings and are tested alone. SpokenText is then tested as a whole, with a WordReader for text
 * that has kanji or digits and without one for kana; NeedsReading is checked before it, as the
 * question that tells the two apart.
 */
#include "reading/spoken_text.h"
#include "reading/word_reader.h"

#include <QtTest>

#include <memory>

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

}  // namespace

class SpokenTextTest : public QObject {
    Q_OBJECT

private slots:
    void numbers_asSaid_data();
    void numbers_asSaid();
    void iterationMarks_asSaid_data();
    void iterationMarks_asSaid();
    void spoken_kanjiNumbersAndCountersAsKana_data();
    void spoken_kanjiNumbersAndCountersAsKana();
    void spoken_kanaOnlyNeedsNoReader();
};

void SpokenTextTest::numbers_asSaid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("an amount becomes kanji numerals") << "2026年" << "二千二十六年";
    QTest::newRow("ones before 十 百 千 dropped") << "1111" << "千百十一";
    // 1100 in the 万 group keeps the 一 before 千, unlike 1111 in the row above, which begins with a
    // bare 千.
    QTest::newRow("一 before 千 above the ones' group") << "11000000" << "一千百万";
    // The 万 group is 0000 and leaves no trace; the 億 group and the ones remain.
    QTest::newRow("empty groups skipped") << "100000001" << "一億一";
    QTest::newRow("full-width digits") << "３本" << "三本";
    QTest::newRow("thousands separators dropped") << "1,234,567円" << "百二十三万四千五百六十七円";
    QTest::newRow("a comma that groups nothing stays") << "1,23" << "一,二十三";
    QTest::newRow("zero alone") << "0" << "ゼロ";
    QTest::newRow("a leading zero: digit by digit") << "090" << "ぜろきゅうぜろ";
    QTest::newRow("more than 16 digits: digit by digit") << "12345678901234567" << "いちにさんよんごろくななはちきゅうぜろいちにさんよんごろくなな";
    // The whole part is read as an amount, the decimals digit by digit in kana.
    QTest::newRow("a decimal point") << "3.14" << "三点いちよん";
    QTest::newRow("a full stop after a number stays") << "3." << "三.";
    QTest::newRow("no digits: unchanged") << "かばなば、ABC" << "かばなば、ABC";
}

void SpokenTextTest::numbers_asSaid() {
    QFETCH(QString, text);
    QFETCH(QString, said);
    QCOMPARE(Q(reading::NumbersAsSaid(U(text))), said);
}

void SpokenTextTest::iterationMarks_asSaid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("ゝ repeats") << "こゝろ" << "こころ";
    QTest::newRow("ゞ repeats voiced") << "いすゞ" << "いすず";
    // ゝ repeats the unvoiced kana, so ぶ is followed by ふ and not by a second ぶ.
    QTest::newRow("ゝ after a voiced kana drops the mark") << "ぶゝ" << "ぶふ";
    QTest::newRow("katakana ヽ and ヾ") << "ハヽ・カヾ" << "ハハ・カガ";
    QTest::newRow("は row voiced is ば") << "はゞ" << "はば";
    QTest::newRow("ゞ after う is ゔ") << "うゞ" << "うゔ";
    QTest::newRow("a kana with no voiced form repeats as it is") << "あゞ" << "ああ";
    // Both marks go: the first has nothing before it, the second a kanji.
    QTest::newRow("after no kana: dropped") << "ゝ漢ゞ" << "漢";
}

void SpokenTextTest::iterationMarks_asSaid() {
    QFETCH(QString, text);
    QFETCH(QString, said);
    QCOMPARE(Q(reading::IterationMarksAsSaid(U(text))), said);
}

void SpokenTextTest::spoken_kanjiNumbersAndCountersAsKana_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("kanji read") << "東京はば晴れべ" << "とうきょうはばはれべ";
    QTest::newRow("digits with their counter") << "3本と6本" << "さんぼんとろっぽん";
    QTest::newRow("a date") << "6月20日" << "ろくがつはつか";
    QTest::newRow("a year") << "2026年" << "にせんにじゅうろくねん";
}

void SpokenTextTest::spoken_kanjiNumbersAndCountersAsKana() {
    QFETCH(QString, text);
    QFETCH(QString, said);
    std::unique_ptr<reading::WordReader> reader;
    // The constructor throws when it cannot load a dictionary. That depends on the machine, so the
    // row is skipped and does not fail.
    try {
        reader = std::make_unique<reading::WordReader>();
    } catch (const reading::DictionaryError& e) {
        QSKIP(qPrintable(QStringLiteral("no dictionary: %1").arg(QString::fromStdString(e.detail()))));
    }
    QVERIFY(reading::NeedsReading(U(text)));
    QCOMPARE(Q(reading::SpokenText(U(text), reader.get())), said);
}

void SpokenTextTest::spoken_kanaOnlyNeedsNoReader() {
    const std::u16string text = u"こぼんぶにびちびはば、すゞ";
    QVERIFY(!reading::NeedsReading(text));
    // A null reader will do here because nothing has to be looked up; the iteration mark is still
    // resolved, すゞ to すず.
    QCOMPARE(Q(reading::SpokenText(text, nullptr)), QStringLiteral("こぼんぶにびちびはば、すず"));
}

QTEST_GUILESS_MAIN(SpokenTextTest)
#include "test_spoken_text.moc"
