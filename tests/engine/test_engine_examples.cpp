/*
 * Holds the engine's two public translations to exact results for short whole texts. Forward adds
 * the b-row kana of the same vowel after a kana unless a small kana follows; reverse drops a b-row
 * kana that follows a kana. Each direction has its own table of inputs and results, a third runs
 * one after the other, and a last test feeds code units that are not proper text. No scan kernel
 * is chosen here, so the results are those of the engine's default path.
 */
#include "test_support.h"
#include "engine/engine.h"

#include <QtTest>

using namespace test_support;

class EngineExamples : public QObject {
    Q_OBJECT

private slots:
    void forward_data();
    void forward();
    void reverse_data();
    void reverse();
    void roundTrip_data();
    void roundTrip();
    void oddCodeUnits_passThroughBothWays();
};

void EngineExamples::forward_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Two rules explain the less obvious rows. っ and ー take no insertion but do not stop the one
    // before them: かった gives かばったば. A small kana, of either script, moves the insertion behind
    // itself: ファミリー gives ファバ, ミビ, リビ, ー. ヵ and ヶ do not count as small kana, so か before ヵ keeps
    // its ば.
    const struct { const char* tag; QString in, out; } rows[] = {
        {"empty", "", ""},
        {"one kana", "か", "かば"},
        {"run of kana", "かか", "かばかば"},
        {"greeting", "こんにちは", "こぼんぶにびちびはば"},
        {"long u", "おはよう", "おぼはばよぼうぶ"},
        {"small ya", "きゃ", "きゃば"},
        {"small e", "ちぇ", "ちぇべ"},
        {"katakana small ya", "キャ", "キャバ"},
        {"family", "ファミリー", "ファバミビリビー"},
        {"wi", "ウィ", "ウィビ"},
        {"tea", "ティー", "ティビー"},
        {"small kana of other script", "かァ", "かァバ"},
        {"two small kana", "ぁぁ", "ぁぁば"},
        {"sokuon hiragana", "かった", "かばったば"},
        {"sokuon school", "がっこう", "がばっこぼうぶ"},
        {"long vowel mark", "ラーメン", "ラバーメベンブ"},
        {"n alone", "ん", "んぶ"},
        {"katakana n twice", "ンン", "ンブンブ"},
        {"b-row kana themselves", "ばびぶべぼ", "ばばびびぶぶべべぼぼ"},
        {"b-row after kana", "かば", "かばばば"},
        {"de and n", "でんわ", "でべんぶわば"},
        {"refrigerator", "れいぞうこ", "れべいびぞぼうぶこぼ"},
        {"television", "テレビ", "テベレベビビ"},
        {"CR LF between", "か\r\nき", "かば\r\nきび"},
        {"line end before final LF", "か\n", "かば\n"},
        {"kanji", "漢字かな", "漢字かばなば"},
        {"ascii", "abcか", "abcかば"},
        {"vu with small a", "ヴァ", "ヴァバ"},
        {"kana outside the table", "ゐゑゔヵヶヷゝヰヱヸヹヺゕゖ", "ゐゑゔヵヶヷゝヰヱヸヹヺゕゖ"},
        {"katakana sokuon", "ッ", "ッ"},
        {"half-width katakana", "ｶﾀｶﾅ", "ｶﾀｶﾅ"},
        {"full-width latin", "ＡＢＣ", "ＡＢＣ"},
        {"small wa", "ゎ ヮ", "ゎば ヮバ"},
        {"small ka is no small kana", "かヵ", "かばヵ"},
    };
    for (const auto& r : rows) QTest::newRow(r.tag) << r.in << r.out;
}

void EngineExamples::forward() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Q(engine::TranslateJB(U16(input))), expected);
}

void EngineExamples::reverse_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Pairs are taken from left to right, and the kana kept from a pair is not used again: ばばば is
    // ばば, then ば, and gives ばば, while ばばばば is two pairs and gives ばば too. Vowel and script of the
    // dropped kana do not matter, so カび gives カ.
    const struct { const char* tag; QString in, out; } rows[] = {
        {"empty", "", ""},
        {"ramen", "ラバーメベンブ", "ラーメン"},
        {"kaka", "かばかば", "かか"},
        {"greeting", "こぼんぶにびちびはば", "こんにちは"},
        {"small ya", "きゃば", "きゃ"},
        {"two ba", "ばば", "ば"},
        {"three ba", "ばばば", "ばば"},
        {"four ba", "ばばばば", "ばば"},
        {"ka ba ba", "かばば", "かば"},
        {"other script and vowel", "かバ", "か"},
        {"katakana with hiragana bi", "カび", "カ"},
        {"b-row at start", "ばか", "ばか"},
        {"after ascii", "aば", "aば"},
        {"after full stop", "。ば", "。ば"},
        {"after vu hiragana", "ゔば", "ゔば"},
        {"after small ka", "ヵバ", "ヵバ"},
        {"after vo", "ヺバ", "ヺバ"},
        {"after iteration mark", "ゝば", "ゝば"},
        {"half-width", "ｶﾊﾞ", "ｶﾊﾞ"},
        {"after line break", "\nば", "\nば"},
        {"after long vowel", "ーば", "ー"},
        {"after sokuon", "っば", "っ"},
        {"after wi", "ゐび", "ゐ"},
        {"after katakana vu", "ヴバ", "ヴ"},
        {"plain kaba", "かば", "か"},
        {"b-row at end stays", "かばば", "かば"},
    };
    for (const auto& r : rows) QTest::newRow(r.tag) << r.in << r.out;
}

void EngineExamples::reverse() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Q(engine::TranslateBJ(U16(input))), expected);
}

// Forward then back gives the text again, except where っ, ー and the like precede a run of
// b-row kana that ends before a small kana.
void EngineExamples::roundTrip_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("forward");
    QTest::addColumn<QString>("back");
    // ビ before ュ takes no insertion, so forward leaves ービュブ. Reverse cannot tell that ビ from an
    // inserted one and drops it after ー, then drops ブ after ュ.
    QTest::newRow("carburetor loses one") << "カービュレーター" << "カバービュブレベータバー" << "カーュレーター";
    QTest::newRow("sokuon ba small a loses one") << "ッバァ" << "ッバァバ" << "ッァ";
    // An empty forward column means that the text in between is not checked, only the way back.
    QTest::newRow("ordinary sentence") << "きょうはいいてんきですね。\r\nラーメンをたべた！" << ""
                                       << "きょうはいいてんきですね。\r\nラーメンをたべた！";
    // Forward doubles each ば to four. Reverse drops the first after ー, makes one of the next two
    // and keeps the last, so two remain.
    QTest::newRow("b-row run not before small kana") << "ーばば" << "ーばばばば" << "ーばば";
}

void EngineExamples::roundTrip() {
    QFETCH(QString, input);
    QFETCH(QString, forward);
    QFETCH(QString, back);
    // Reverse is given the engine's own output, not the row's forward column, so the round trip is
    // tested even where that column is empty.
    const std::u16string there = engine::TranslateJB(U16(input));
    if (!forward.isEmpty()) QCOMPARE(Q(there), forward);
    QCOMPARE(Q(engine::TranslateBJ(there)), back);
}

// NUL, unpaired surrogates and non-BMP characters are ordinary characters; a kana next to
// them is treated as next to any other character.
void EngineExamples::oddCodeUnits_passThroughBothWays() {
    // Built from single units because a NUL would end a string literal converted by pointer, and
    // unpaired surrogates cannot be written as characters.
    const std::u16string input{u'か', 0xD800, u'か', 0xDC00, u'\0', u'き', 0xD83D, 0xDE00, u'ば', 0xDFFF};
    const std::u16string forward{u'か', u'ば', 0xD800, u'か', u'ば', 0xDC00, u'\0', u'き', u'び', 0xD83D, 0xDE00, u'ば', u'ば', 0xDFFF};
    QVERIFY(engine::TranslateJB(input) == forward);
    QVERIFY(engine::TranslateBJ(forward) == input);
    // A high surrogate at the very end has no partner to wait for and must still be written out.
    const std::u16string lone{0xDBFF};
    QVERIFY(engine::TranslateJB(lone) == lone);
    QVERIFY(engine::TranslateBJ(lone) == lone);
}

QTEST_GUILESS_MAIN(EngineExamples)
#include "test_engine_examples.moc"
