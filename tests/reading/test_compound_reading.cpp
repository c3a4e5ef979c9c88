#include "test_support.h"

#include "compound_reading.h"
#include "lexicon.h"
#include "morpheme_reading.h"

#include <QTemporaryDir>
#include <QtTest>

#include <iconv.h>

using namespace test_support;

// Compounds read whole by a word list in SKK's layout, written here in EUC-JP as Debian
// installs it. A row's morphemes are "surface:part:reading|...", a part being n (noun),
// pn (name), p (particle), v (verb), and a morpheme without a reading one the dictionary
// cannot read.
class CompoundReadingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsCompounds_data();
    void readsCompounds();
    void lexicon_readsEveryEntryOfItsLines();
    void lexicon_missingOrForeignFiles();

private:
    QTemporaryDir folder_;
    QString list_;
};

namespace {

QByteArray EucJp(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const iconv_t converter = ::iconv_open("EUC-JP", "UTF-8");
    if (converter == iconv_t(-1)) qFatal("no EUC-JP converter");
    QByteArray out(utf8.size() * 2 + 16, '\0');
    char* from = const_cast<char*>(utf8.constData());
    std::size_t left = std::size_t(utf8.size());
    char* to = out.data();
    std::size_t room = std::size_t(out.size());
    if (::iconv(converter, &from, &left, &to, &room) == std::size_t(-1)) qFatal("not EUC-JP: %s", utf8.constData());
    ::iconv_close(converter);
    out.resize(out.size() - qsizetype(room));
    return out;
}

// かじや /鍛冶屋/梶谷/ lists words by reading; 一晩 is here for the number rule to keep.
const char kList[] =
    ";; okuri-nasi entries.\n"
    "かじや /鍛冶屋/梶谷/\n"
    "どうこん /同梱;annotation/\n"
    "しきいち /閾値/\n"
    "いきち /閾値/\n"
    "みなとまち /港町/\n"
    "ひとばん /一晩/\n"
    "にほんご /日本語/\n"
    "じょうず /上手/\n"
    "うわて /上手/\n"
    "はりつけ /貼り付け/\n"
    "はりつk /貼り付/\n"
    "とうきょうと /東京都/\n";

QString ReadRow(const QString& row, const reading::detail::Lexicon& lexicon) {
    std::u16string text;
    std::vector<reading::Morpheme> morphemes;
    static const QHash<QString, reading::Part> parts{{"n", reading::Part::Noun},
                                                     {"pn", reading::Part::ProperNoun},
                                                     {"p", reading::Part::Particle},
                                                     {"v", reading::Part::Verb}};
    for (const QString& part : row.split('|')) {
        const QStringList fields = part.split(':');
        reading::Entry entry;
        entry.part = parts.value(fields.value(1));
        entry.reading = U16(fields.value(2));
        morphemes.push_back({text.size(), std::size_t(fields[0].size()), entry});
        text += U16(fields[0]);
    }
    reading::detail::ReadCompounds(text, morphemes, lexicon);
    QStringList out;
    for (const reading::Morpheme& m : morphemes) {
        const std::u16string_view surface = std::u16string_view(text).substr(m.start, m.length);
        out << (m.entry.reading.empty() ? Q(std::u16string(surface)) : Q(reading::ReadMorpheme(surface, m.entry.reading)));
    }
    return out.join('|');
}

}  // namespace

void CompoundReadingTest::initTestCase() {
    QVERIFY(folder_.isValid());
    list_ = folder_.filePath(QStringLiteral("SKK-JISYO.test"));
    WriteBytes(list_, EucJp(QString::fromUtf8(kList)));
}

void CompoundReadingTest::readsCompounds_data() {
    QTest::addColumn<QString>("morphemes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pieces of a compound") << "鍛冶:n:たんや|屋:n:や|の:p" << "かじや|の";
    QTest::newRow("kana in the compound stay") << "貼り:v:はり|付け:v:づけ" << "はりつけ";
    QTest::newRow("a word the dictionary cannot read: the first of its readings") << "閾値:n:|を:p" << "しきいち|を";
    QTest::newRow("read only as a name") << "港町:pn:みなとちょう" << "みなとまち";
    QTest::newRow("pieces read as one of the readings stay") << "上:n:じょう|手:n:ず" << "じょう|ず";
    QTest::newRow("several readings, the pieces read otherwise: as they are") << "上:n:うえ|手:n:て" << "うえ|て";
    QTest::newRow("a number starts it: the counter rules' business") << "一:n:いち|晩:n:ばん" << "いち|ばん";
    QTest::newRow("not across a particle") << "同:n:どう|の:p:|梱:n:こり" << "どう|の|こり";
    QTest::newRow("a word the dictionary reads") << "同梱:n:どうこん|日本語:n:にほんご" << "どうこん|にほんご";
    QTest::newRow("one stretch after another") << "東京:pn:とうきょう|都:n:みやこ|同:n:どう|梱:n:こり"
                                               << "とうきょうと|どうこん";
    QTest::newRow("not in the list") << "彁:n:" << "彁";
}

void CompoundReadingTest::readsCompounds() {
    QFETCH(QString, morphemes);
    QFETCH(QString, expected);
    const reading::detail::Lexicon lexicon({{QFile::encodeName(list_).toStdString()}});
    QCOMPARE(ReadRow(morphemes, lexicon), expected);
}

// Words are found by how they are written, each with its readings in the list's order;
// notes after ; go, entries with okurigana (a reading ending in a Latin letter) and
// single kanji give nothing to read a compound with.
void CompoundReadingTest::lexicon_readsEveryEntryOfItsLines() {
    const reading::detail::Lexicon lexicon({{QFile::encodeName(list_).toStdString()}});
    const auto readings = [&](const char16_t* written) {
        QStringList found;
        for (const std::u16string_view r : lexicon.Readings(written)) found << Q(std::u16string(r));
        return found;
    };
    QCOMPARE(readings(u"閾値"), (QStringList{"しきいち", "いきち"}));
    QCOMPARE(readings(u"梶谷"), QStringList{"かじや"});
    QCOMPARE(readings(u"同梱"), QStringList{"どうこん"});
    QCOMPARE(readings(u"貼り付"), QStringList{});
    QCOMPARE(readings(u"鍛冶"), QStringList{});
}

void CompoundReadingTest::lexicon_missingOrForeignFiles() {
    QVERIFY(reading::detail::Lexicon({{"/nonexistent/SKK-JISYO.L"}}).empty());
    QVERIFY(reading::detail::Lexicon({{QFile::encodeName(folder_.path()).toStdString()}}).empty());
    // A line that is not EUC-JP goes; the others are read.
    const QString mixed = folder_.filePath(QStringLiteral("mixed"));
    WriteBytes(mixed, EucJp(QStringLiteral("かじや /鍛冶屋/\n")) + "\xff\xfe /\xff/\n" + EucJp(QStringLiteral("どうこん /同梱/\n")));
    const reading::detail::Lexicon lexicon({{QFile::encodeName(mixed).toStdString()}});
    QCOMPARE(lexicon.Readings(u"鍛冶屋").size(), std::size_t(1));
    QCOMPARE(lexicon.Readings(u"同梱").size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(CompoundReadingTest)
#include "test_compound_reading.moc"
