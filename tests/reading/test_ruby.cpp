/*
 * Checks that FindRubies picks the rubies out of one line of text, with a bar or after a run of
 * kanji, and passes over marks that give no reading. Each row pairs a line with the rubies
 * expected in it. The test cuts each base out of the line by the offsets returned and joins all
 * results into one string, so a single comparison covers places, bases, readings, order and
 * number.
 */
#include "test_support.h"

#include "ruby.h"

#include <QtTest>

using namespace test_support;

// The rubies of a line, each written "start base end reading" (start: where the marks
// begin, end: after 》), joined by "; ".
class RubyTest : public QObject {
    Q_OBJECT

private slots:
    void findsRubies_data();
    void findsRubies();
};

// Offsets count UTF-16 units. In the first row ｜ is 0, the base 1 to 3, 《 4, the reading 5 to 8
// and 》 9, so the ruby starts at 0 and ends at 10.
void RubyTest::findsRubies_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bar") << "｜小鳥遊《たかなし》さん" << "0 小鳥遊 10 たかなし";
    QTest::newRow("half-width bar, any base") << "a|ＡＩ《エーアイ》" << "1 ＡＩ 10 エーアイ";
    QTest::newRow("after a run of kanji") << "の東京都《とうきょうと》" << "1 東京都 12 とうきょうと";
    QTest::newRow("ヶ inside the run, not at its start") << "ヶ関ヶ原《せきがはら》" << "1 関ヶ原 11 せきがはら";
    // 𠮷 takes two units, so 》 is at 7 and the end is 8.
    QTest::newRow("beyond the BMP") << QStringLiteral("𠮷野《よしの》") << QStringLiteral("0 𠮷野 8 よしの");
    QTest::newRow("two in a row") << "東京《とうきょう》大阪《おおさか》" << "0 東京 9 とうきょう; 9 大阪 17 おおさか";
    QTest::newRow("after kana: none") << "これは《さんごくし》" << "";
    QTest::newRow("after kanji, not kana") << "古典《三国志》" << "";
    QTest::newRow("with a bar, kanji") << "｜今日《あした》と｜未来《明日》" << "0 今日 8 あした; 9 未来 16 明日";
    QTest::newRow("empty, unclosed") << "東京《》と大阪《おおさか" << "";
    QTest::newRow("a blank in the base") << "｜New York《ニューヨーク》" << "";
    QTest::newRow("punctuation in the reading") << "東京《とう、きょう》" << "";
    QTest::newRow("too long") << "東京《" + QString(41, u'あ') + "》" << "";
    QTest::newRow("the bar of an earlier ruby is not this one's") << "｜東京《とうきょう》大阪《おおさか》"
                                                                 << "0 東京 10 とうきょう; 10 大阪 18 おおさか";
}

void RubyTest::findsRubies() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const std::u16string line = U16(text);
    QStringList found;
    // A line without rubies leaves the list empty and the joined string too, which is what the
    // rows that expect nothing compare with.
    for (const reading::Ruby& ruby : reading::FindRubies(line))
        found << QStringLiteral("%1 %2 %3 %4")
                     .arg(ruby.start)
                     .arg(Q(line.substr(ruby.baseStart, ruby.baseEnd - ruby.baseStart)))
                     .arg(ruby.end)
                     .arg(Q(std::u16string(ruby.reading)));
    QCOMPARE(found.join(QStringLiteral("; ")), expected);
}

QTEST_GUILESS_MAIN(RubyTest)
#include "test_ruby.moc"
