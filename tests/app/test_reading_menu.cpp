#include "test_support.h"

#include "reading_menu.h"

#include <QtTest>

using namespace test_support;

// The re-choice rules without a window or a dictionary: a reading step of the test's own
// answers, and records what it was asked.
class ReadingMenuTest : public QObject {
    Q_OBJECT

private slots:
    void placedReadWords_data();
    void placedReadWords();
    void readWord_offersItsSentenceAsRead();
    void readWord_noLongerStanding_isNoReadWord();
    void kanjiWord_offersItsOwnReadings();
    void caretOrCharacter_data();
    void caretOrCharacter();
    void chosenBefore_comesFirst();
};

namespace {

using Candidate = reading::WordReader::Candidate;

QString Choices(const WordReadings& word) {
    QStringList out;
    for (const ReadingChoice& c : word.choices)
        out << QStringLiteral("%1 %2>%3 (%4)").arg(c.start).arg(Q(c.written), Q(c.replacement), Q(c.original));
    return out.join(QStringLiteral("; "));
}

struct Asked {
    std::u16string text;
    reading::TextSpan word;
};

// Answers with `candidates`, recording the question; kanjiWordAt finds the word of two
// kanji at its place, if any.
WordSource Source(std::vector<Candidate> candidates, Asked& asked) {
    return {[](std::u16string_view text, std::size_t at, bool character) -> std::optional<reading::TextSpan> {
                if (character ? at < text.size() && text[at] == u'京' : at == 0) return reading::TextSpan{character ? at - 1 : 0, 2};
                return std::nullopt;
            },
            [candidates, &asked](std::u16string_view text, reading::TextSpan word) {
                asked = {std::u16string(text), word};
                return candidates;
            }};
}

// とうきょう and おおさか read, at 100 and 106 of the area, with と between.
ReadWordMemory TwoWords() {
    ReadWordMemory memory;
    memory.Remember({{100, u"とうきょう", u"東京"}, {106, u"おおさか", u"大阪"}});
    return memory;
}

}  // namespace

// Where each word read stands: after the readings before it, CR LF one position.
void ReadingMenuTest::placedReadWords_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("CR LF") << QStringLiteral("東京\r\n大阪");
    QTest::newRow("a selection's paragraph separator") << QStringLiteral("東京\u2029大阪");
}

void ReadingMenuTest::placedReadWords() {
    QFETCH(QString, source);
    const std::u16string text = U16(source);
    const std::size_t second = text.find(u'大');
    const std::vector<ReadWordMemory::Word> placed =
        PlacedReadWords(text, {{0, 2, u"とうきょう"}, {second, 2, u"おおさか"}}, 10);
    QCOMPARE(placed, (std::vector<ReadWordMemory::Word>{{10, u"とうきょう", u"東京"}, {16, u"おおさか", u"大阪"}}));
}

// The line as read gives the reading step the kanji back; an offer goes where it maps to
// the area, unless it would cut a word read or change nothing.
void ReadingMenuTest::readWord_offersItsSentenceAsRead() {
    Asked asked;
    const std::vector<Candidate> candidates{
        {{0, 2}, u"とうけい"}, {{0, 5}, u"とうきょうとおおさか"}, {{0, 5}, u"ひがしきょうとおおさか"},
        {{1, 2}, u"きょうと"}, {{0, 2}, u"とうきょう"}, {{3, 2}, u"だいはん"}};
    const std::optional<WordReadings> word = ReadingsAt(u"とうきょうとおおさか", 100, TwoWords(), 102, false,
                                                        Source(candidates, asked), ChosenReadings());
    QVERIFY(word);
    QCOMPARE(Q(asked.text), QStringLiteral("東京と大阪"));
    QCOMPARE(asked.word, (reading::TextSpan{0, 2}));
    QCOMPARE(word->start, 100);
    QCOMPARE(Q(word->written), QStringLiteral("とうきょう"));
    QCOMPARE(Q(word->original), QStringLiteral("東京"));
    QCOMPARE(Choices(*word), QStringLiteral("100 とうきょう>とうけい (東京); "
                                            "100 とうきょうとおおさか>ひがしきょうとおおさか (東京と大阪); "
                                            "106 おおさか>だいはん (大阪)"));
}

void ReadingMenuTest::readWord_noLongerStanding_isNoReadWord() {
    Asked asked;
    QVERIFY(!ReadingsAt(u"とうきよう", 100, TwoWords(), 101, false, Source({}, asked), ChosenReadings()));
}

void ReadingMenuTest::kanjiWord_offersItsOwnReadings() {
    Asked asked;
    const std::optional<WordReadings> word = ReadingsAt(u"東京へ", 20, ReadWordMemory(), 20, false,
                                                        Source({{{0, 2}, u"とうきょう"}, {{0, 3}, u"東京へ"}}, asked),
                                                        ChosenReadings());
    QVERIFY(word);
    QCOMPARE(Q(asked.text), QStringLiteral("東京へ"));
    QCOMPARE(Q(word->written), QStringLiteral("東京"));
    QCOMPARE(Q(word->original), QStringLiteral("東京"));
    QCOMPARE(Choices(*word), QStringLiteral("20 東京>とうきょう (東京)"));
}

// From the keyboard, the word the caret stands in or before; from the mouse, the word
// of the character under the pointer.
void ReadingMenuTest::caretOrCharacter_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("character");
    QTest::addColumn<QString>("expected");  // the word's kanji; empty: none
    QTest::newRow("caret just after the first") << 105 << false << "東京";
    QTest::newRow("caret before the second") << 106 << false << "大阪";
    QTest::newRow("caret at the line's end") << 110 << false << "大阪";
    QTest::newRow("character: the first's last") << 104 << true << "東京";
    QTest::newRow("character: と") << 105 << true << "";
    QTest::newRow("character: none") << -1 << true << "";
}

void ReadingMenuTest::caretOrCharacter() {
    QFETCH(int, position);
    QFETCH(bool, character);
    QFETCH(QString, expected);
    Asked asked;
    const std::optional<WordReadings> word = ReadingsAt(u"とうきょうとおおさか", 100, TwoWords(), position, character,
                                                        Source({}, asked), ChosenReadings());
    QCOMPARE(word ? Q(word->original) : QString(), expected);
}

void ReadingMenuTest::chosenBefore_comesFirst() {
    Asked asked;
    ChosenReadings chosen;
    chosen.Chose(u"東京", u"とうけい");
    const std::optional<WordReadings> word =
        ReadingsAt(u"とうきょうとおおさか", 100, TwoWords(), 101, false,
                   Source({{{0, 2}, u"ひがしきょう"}, {{0, 2}, u"とうけい"}}, asked), chosen);
    QVERIFY(word);
    QCOMPARE(Choices(*word), QStringLiteral("100 とうきょう>とうけい (東京); 100 とうきょう>ひがしきょう (東京)"));
    // What stands there is not offered, chosen or not.
    chosen.Chose(u"東京", u"とうきょう");
    QCOMPARE(Choices(*ReadingsAt(u"とうきょうとおおさか", 100, TwoWords(), 101, false, Source({}, asked), chosen)), QString());
}

QTEST_GUILESS_MAIN(ReadingMenuTest)
#include "test_reading_menu.moc"
