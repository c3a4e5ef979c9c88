#include "test_support.h"

#include "context_reading.h"
#include "morpheme_reading.h"

#include <QtTest>

using namespace test_support;

// The rules on morphemes as a dictionary gives them. A row's morphemes are written
// "surface=entry,entry|...", each entry "part:reading" (the first the one chosen), with
// ":lemma reading" and ":v" (voiced) or ":s" (half-voiced) for a dictionary that marks
// them as UniDic does; a morpheme without kanji is "surface=part".
class ContextReadingTest : public QObject {
    Q_OBJECT

private slots:
    void choosesAmongEntries_data();
    void choosesAmongEntries();
};

namespace {

reading::Part PartNamed(const QString& name, bool& attributive) {
    using reading::Part;
    attributive = name == "va" || name == "adj" || name == "aux";
    static const QHash<QString, Part> parts{
        {"n", Part::Noun},      {"pn", Part::ProperNoun}, {"pro", Part::Pronoun}, {"num", Part::Numeral},
        {"stem", Part::NounStem}, {"pre", Part::Prefix},  {"suf", Part::Suffix},   {"v", Part::Verb},
        {"va", Part::Verb},     {"adj", Part::Adjective}, {"aux", Part::Auxiliary}, {"auxc", Part::Auxiliary},
        {"p", Part::Particle},  {"adn", Part::Adnominal}, {"sym", Part::Symbol},   {"adv", Part::Adverb}};
    if (!parts.contains(name)) qFatal("no part %s", qPrintable(name));
    return parts.value(name);
}

reading::Entry EntryWritten(const QString& written) {
    const QStringList fields = written.split(':');
    reading::Entry entry;
    entry.part = PartNamed(fields.value(0), entry.attributive);
    entry.reading = U16(fields.value(1));
    if (fields.size() > 2) {
        entry.lemma = U16(QStringLiteral("lemma"));
        entry.lemmaReading = U16(fields.value(2));
    }
    if (fields.value(3) == "v") entry.initial = reading::InitialChange::Voiced;
    if (fields.value(3) == "s") entry.initial = reading::InitialChange::SemiVoiced;
    return entry;
}

QString ReadWithRules(const QString& row) {
    std::u16string text;
    std::vector<reading::Morpheme> morphemes;
    std::vector<std::vector<reading::Entry>> entries;
    for (const QString& part : row.split('|')) {
        const QString surface = part.section('=', 0, 0);
        std::vector<reading::Entry> these;
        for (const QString& written : part.section('=', 1).split(',')) these.push_back(EntryWritten(written));
        morphemes.push_back({text.size(), std::size_t(surface.size()), these.front()});
        entries.push_back(these);
        text += U16(surface);
    }
    reading::ChooseReadings(text, morphemes, [&](std::size_t i) { return entries.at(i); });
    std::u16string out;
    for (const reading::Morpheme& m : morphemes) {
        const std::u16string_view surface = std::u16string_view(text).substr(m.start, m.length);
        out += m.entry.reading.empty() ? std::u16string(surface) : reading::ReadMorpheme(surface, m.entry.reading);
    }
    return Q(out);
}

}  // namespace

void ContextReadingTest::choosesAmongEntries_data() {
    QTest::addColumn<QString>("morphemes");
    QTest::addColumn<QString>("expected");
    // 間: あいだ after の, an adjective, a verb; otherwise as chosen.
    QTest::newRow("間 after の") << "二人=num:ふたり|の=p|間=n:ま,n:かん,n:あいだ|に=p" << "ふたりのあいだに";
    QTest::newRow("間 after an adjective") << "長い=adj:ながい|間=n:ま,n:あいだ" << "ながいあいだ";
    QTest::newRow("間 after a verb") << "いる=va|間=n:ま,n:あいだ|は=p" << "いるあいだは";
    QTest::newRow("間 after a negation: the dictionary's") << "知ら=v:しら|ない=aux|間=n:ま,n:あいだ" << "しらないま";
    QTest::newRow("間 at the start: the dictionary's") << "間=n:ま,n:あいだ|が=p" << "まが";
    QTest::newRow("間 without the entry: the dictionary's") << "の=p|間=n:ま" << "のま";
    // 他 before の, に, なら: ほか.
    QTest::newRow("他 before の") << "他=n:た,n:ほか|の=p" << "ほかの";
    QTest::newRow("他 before なら") << "他=n:た,n:ほか|なら=aux" << "ほかなら";
    QTest::newRow("他 in a compound") << "他=pre:た,n:ほか|国=n:こく" << "たこく";
    // 主: the stem of 主な only before な or に.
    QTest::newRow("主 not before な") << "森=n:もり|の=p|主=stem:おも,n:あるじ,n:ぬし|と=p" << "もりのぬしと";
    QTest::newRow("主 before な") << "主=stem:おも,n:ぬし|な=aux" << "おもな";
    // 我 before a particle: われ.
    QTest::newRow("我 before は") << "我=n:わが,n:われ|は=p" << "われは";
    QTest::newRow("我 before a noun") << "我=n:わが,n:われ|国=n:くに" << "わがくに";
    // 値: a value before a particle, the price in its idioms.
    QTest::newRow("値 before a particle") << "負=n:ふ|の=p|値=n:ね,n:あたい|を=p" << "ふのあたいを";
    QTest::newRow("値 in 値が張る") << "値=n:ね,n:あたい|が=p|張る=v:はる" << "ねがはる";
    QTest::newRow("値 as a suffix") << "戻り=n:もどり|値=suf:ち,n:あたい|を=p" << "もどりちを";
    // 頃: ごろ after a noun or a number, ころ after の.
    QTest::newRow("頃 after a counter") << "年=suf:ねん|頃=n:ころ,suf:ごろ" << "ねんごろ";
    QTest::newRow("頃 after の") << "の=p|頃=suf:ごろ,n:ころ" << "のころ";
    // 何 before か, が, を, も: なに.
    QTest::newRow("何 before か") << "何=pro:なん,pro:なに|か=p" << "なにか";
    QTest::newRow("何 before だ") << "何=pro:なん,pro:なに|だ=aux" << "なんだ";
    // Other words that their neighbours decide.
    QTest::newRow("上 after の") << "の=p|上=n:じょう,n:うえ|に=p" << "のうえに";
    QTest::newRow("上 after a noun") << "理論=n:りろん|上=suf:じょう,n:うえ" << "りろんじょう";
    QTest::newRow("金 before a particle") << "金=n:きん,n:かね|が=p" << "かねが";
    QTest::newRow("金 before の") << "金=n:きん,n:かね|の=p" << "きんの";
    QTest::newRow("今日 before では") << "今日=n:きょう,n:こんにち|で=p|は=p" << "こんにちでは";
    QTest::newRow("同じ not the verb") << "同じ=v:どうじ,stem:おなじ|こと=n" << "おなじこと";
    // A kanji alone as a noun in its common reading, not in a compound or as another word.
    QTest::newRow("行 alone") << "次=n:つぎ|の=p|行=n:くだり,n:ぎょう" << "つぎのぎょう";
    QTest::newRow("行 after a noun") << "空=n:くう|行=n:くだり,n:ぎょう" << "くうくだり";
    QTest::newRow("経 as a verb") << "経=v:へ,n:きょう|て=p" << "へて";
    // Forms a dictionary marks (UniDic): the lemma's own reading for one that drops its
    // end, the plain first sound where nothing precedes to join.
    QTest::newRow("a form shorter than its lemma") << "本当=n:ほんと:ほんとう,n:ほんとう:ほんとう|に=p"
                                                   << "ほんとうに";
    QTest::newRow("a voiced form after の") << "の=p|川=n:がわ:かわ:v,n:かわ:かわ" << "のかわ";
    QTest::newRow("a voiced form after a noun") << "小=pre:お|川=n:がわ:かわ:v,n:かわ:かわ" << "おがわ";
    QTest::newRow("a verb's voiced form after a particle") << "を=p|揃え=v:ぞろえ,v:そろえ" << "をそろえ";
    QTest::newRow("a noun's voiced reading unmarked: two words") << "も=p|誰=pro:だれ,pro:たれ" << "もだれ";
}

void ContextReadingTest::choosesAmongEntries() {
    QFETCH(QString, morphemes);
    QFETCH(QString, expected);
    QCOMPARE(ReadWithRules(morphemes), expected);
}

QTEST_GUILESS_MAIN(ContextReadingTest)
#include "test_context_reading.moc"
