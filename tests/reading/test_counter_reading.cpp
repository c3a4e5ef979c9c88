#include "test_support.h"

#include "counter_reading.h"
#include "morpheme_reading.h"

#include <QtTest>

using namespace test_support;

// The rule step on words as a dictionary gives them. A row's words are written
// "surface:reading|surface|...": a word without a reading has none (digits, as MeCab
// leaves them), a part that is only blanks lies between words.
class CounterReadingTest : public QObject {
    Q_OBJECT

private slots:
    void readsNumbers_data();
    void readsNumbers();
};

namespace {

QString ReadAsTheReaderDoes(const QString& row) {
    std::u16string text;
    std::vector<reading::Word> words;
    for (const QString& part : row.split(QLatin1Char('|'))) {
        const QString surface = part.section(QLatin1Char(':'), 0, 0);
        const QString hiragana = part.section(QLatin1Char(':'), 1);
        if (surface.trimmed().isEmpty()) {
            text += U16(surface);
            continue;
        }
        words.push_back({text.size(), std::size_t(surface.size()), U16(hiragana)});
        text += U16(surface);
    }
    reading::ReadNumbers(text, words);
    std::u16string out;
    std::size_t copied = 0;
    for (const reading::Word& word : words) {
        const std::u16string_view surface = std::u16string_view(text).substr(word.start, word.length);
        if (word.reading.empty() || !reading::ContainsKanji(surface)) continue;
        out += text.substr(copied, word.start - copied);
        out += reading::ReadMorpheme(surface, word.reading);
        copied = word.end();
    }
    return Q(out + text.substr(copied));
}

}  // namespace

void CounterReadingTest::readsNumbers_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("expected");
    // The small っ of いち, はち, じゅう before the か, さ, た and は rows; は becomes ぱ.
    QTest::newRow("1 before the は row, digits stay") << "1|本:ほん" << "1ぽん";
    QTest::newRow("8 before the さ row") << "八:はち|歳:さい" << "はっさい";
    QTest::newRow("10 before the た row, full-width") << "１０|頭:とう" << "１０とう";
    QTest::newRow("10 before the た row, kanji") << "十:じゅう|頭:とう" << "じゅっとう";
    // ろく and ひゃく join only the か and は rows.
    QTest::newRow("6 before the か row") << "六:ろく|回:かい" << "ろっかい";
    QTest::newRow("6 before the さ row stays") << "六:ろく|冊:さつ" << "ろくさつ";
    QTest::newRow("100 before the は row") << "百:ひゃく|匹:ひき" << "ひゃっぴき";
    QTest::newRow("100 in digits before the は row") << "300|本:ほん" << "300ぽん";
    // After さん, なん, せん, まん the counter is voiced as it has settled.
    QTest::newRow("nasal voices") << "三:さん|階:かい" << "さんがい";
    QTest::newRow("nasal semi-voices") << "何:なん|分:ふん" << "なんぷん";
    QTest::newRow("nasal leaves") << "3|回:かい" << "3かい";
    QTest::newRow("thousand as nasal, digits with separators") << "1,000|本:ほん" << "1,000ぼん";
    QTest::newRow("after よん only ふん changes") << "四:よん|分:ふん|と|四:よん|本:ほん" << "よんぷんとよんほん";
    QTest::newRow("a decimal ends in its last digit") << "1.5|本:ほん" << "1.5ほん";
    // The number said otherwise before a counter.
    QTest::newRow("4 as よ") << "四:よん|時:じ" << "よじ";
    QTest::newRow("7 as しち") << "七:なな|時:じ" << "しちじ";
    QTest::newRow("9 as く") << "九:きゅう|月:がつ" << "くがつ";
    QTest::newRow("4 as し, in the number's end") << "十:じゅう|四:よん|月:がつ" << "じゅうしがつ";
    // 月 after a number is the month, whatever the dictionary says.
    QTest::newRow("month after digits") << "6|月:つき" << "6がつ";
    QTest::newRow("month in one word with full-width digits") << "６月:ろくがつ" << "６がつ";
    // Days: 2 to 10 and 20 have words of their own, any 4 is よっか.
    QTest::newRow("day of its own, kanji") << "二:に|十:じゅう|日:にち" << "はつか";
    QTest::newRow("day of its own, digits keep them") << "3|日:にち" << "3か";
    QTest::newRow("day ending in 4") << "十:じゅう|四:よん|日:にち" << "じゅうよっか";
    QTest::newRow("day ending in 7 or 9") << "十:じゅう|七:なな|日:にち|、|十:じゅう|九:きゅう|日:にち"
                                         << "じゅうしちにち、じゅうくにち";
    QTest::newRow("the first: undecidable") << "1|日:にち|と|一:いち|日:にち" << "1にちといちにち";
    QTest::newRow("the first after a month") << "一:いち|月:がつ|一:いち|日:にち" << "いちがつついたち";
    QTest::newRow("the first after a month in digits") << "4|月:がつ|1|日:にち|に" << "4がつついたちに";
    QTest::newRow("one day's whole length") << "一:いち|日:にち|中:ちゅう" << "いちにちじゅう";
    // People: one and two are ひとり, ふたり.
    QTest::newRow("one person") << "一:いち|人:にん" << "ひとり";
    QTest::newRow("two people in digits") << "2|人:にん|目:め" << "2りめ";
    QTest::newRow("eleven people") << "十:じゅう|一:いち|人:にん" << "じゅういちにん";
    // Native counters take the native numbers to three.
    QTest::newRow("one digit") << "一:いち|桁:けた" << "ひとけた";
    QTest::newRow("three nights, all night long") << "三:さん|晩:ばん|と|一:いち|晩:ばん|中:ちゅう"
                                                  << "みばんとひとばんじゅう";
    QTest::newRow("ten digits, as a Sino-Japanese counter") << "十:じゅう|桁:けた" << "じゅっけた";
    // 何 and 数 stand for a number not said.
    QTest::newRow("how many centuries") << "何:なに|世紀:せいき" << "なんせいき";
    QTest::newRow("how many people, one word") << "何人:なにびと|で" << "なんにんで";
    QTest::newRow("anyone at all") << "何人:なにびと|たりとも" << "なにびとたりとも";
    QTest::newRow("several minutes") << "数:すう|分:ぷん" << "すうふん";
    QTest::newRow("several days") << "数:すう|日:にち" << "すうじつ";
    QTest::newRow("several hundred people") << "数:すう|百:ひゃく|人:にん" << "すうひゃくにん";
    QTest::newRow("a lap, a bird") << "一:いち|周:しゅう|、|一:ひと|羽:わ" << "いっしゅう、いちわ";
    // A word of the dictionary for a number and its counter, where what follows counts.
    QTest::newRow("each line") << "一行:いっこう|ごと" << "いちぎょうごと";
    QTest::newRow("a party") << "一行:いっこう|は" << "いっこうは";
    QTest::newRow("ten minutes each") << "十分:じゅうぶん|ずつ" << "じゅっぷんずつ";
    QTest::newRow("enough") << "十分:じゅうぶん|に" << "じゅうぶんに";
    // A number in kanji is read whole, with its own sound changes.
    QTest::newRow("hundreds") << "三:さん|百:ひゃく|と|六:ろく|百:ひゃく" << "さんびゃくとろっぴゃく";
    QTest::newRow("thousands") << "三:さん|千:せん|と|八:はち|千:せん" << "さんぜんとはっせん";
    QTest::newRow("large units") << "一:いち|兆:ちょう|と|一:いち|千:せん|万:まん" << "いっちょうといっせんまん";
    QTest::newRow("written digit by digit") << "二:に|〇:れい|二:に|六:ろく|年:ねん" << "にせんにじゅうろくねん";
    QTest::newRow("two digits are a range") << "一:いち|二:に|本:ほん" << "いちにほん";
    QTest::newRow("zeros alone stand for a name") << "〇:まる|〇:まる|さん" << "まるまるさん";
    QTest::newRow("number in digits with kanji units") << "3|千:せん|円:えん" << "3ぜんえん";
    // Where the counter is.
    QTest::newRow("counter with kana") << "一:いち|か月:かげつ" << "いっかげつ";
    QTest::newRow("counter with a suffix in its word") << "10|分間:ふんかん" << "10ぷんかん";
    QTest::newRow("counter after a blank") << "3| |日:にち|後:ご" << "3 かご";
    QTest::newRow("fraction") << "三:さん|分:ふん|の:の|一:いち" << "さんぶんのいち";
    QTest::newRow("a word that only starts with a counter") << "一:いち|月曜:げつよう" << "いちげつよう";
    QTest::newRow("the dictionary's word for number and counter") << "十分:じゅうぶん|な:な" << "じゅうぶんな";
    QTest::newRow("a number that starts inside a word") << "第一:だいいち|回:かい" << "だいいちかい";
}

void CounterReadingTest::readsNumbers() {
    QFETCH(QString, words);
    QFETCH(QString, expected);
    QCOMPARE(ReadAsTheReaderDoes(words), expected);
}

QTEST_GUILESS_MAIN(CounterReadingTest)
#include "test_counter_reading.moc"
