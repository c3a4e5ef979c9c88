/*
 * Checks the reader that splits text into words with their places and readings. One pair of
 * readers, made before the first case, serves most cases: Words is held against KanjiReader's
 * output for the same text, KanjiWordAt is asked for the word at a caret or under the pointer, and
 * Candidates for the readings of a span. Spans and offsets count UTF-16 units of the whole text.
 * Cases that need a word list or a dictionary of their own build it in a temporary folder and read
 * it with a separate reader.
 */
#include "small_dictionary.h"
#include "test_support.h"

#include "reading/kanji_reader.h"
#include "reading/word_reader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace test_support;

namespace {

// The readings offered for exactly the word, in order.
QStringList Strings(const std::vector<reading::WordReader::Candidate>& list, reading::TextSpan word) {
    // Candidates may also cover other stretches than the one asked for; those are left out, so
    // that positions in the result are ranks among readings of this word.
    QStringList strings;
    for (const reading::WordReader::Candidate& c : list)
        if (c.span == word) strings << Q(c.reading);
    return strings;
}

}  // namespace

class WordReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void words_makeUpTheReading_data();
    void words_makeUpTheReading();
    void words_placesAndReadings();
    void kanjiWordAt_data();
    void kanjiWordAt();
    void readings_data();
    void readings();
    void readings_outsideTheText();
    void candidates_stretchesThatHoldTheWord();
    void readings_throughAUniDicShapedDictionary();
    void missingDictionary_refusedAsTheReaderRefusesIt();

private:
    // Both are made once in initTestCase and only asked questions afterwards, so the order of the
    // cases does not matter.
    std::unique_ptr<reading::KanjiReader> kanji_;
    std::unique_ptr<reading::WordReader> words_;
};

// The dictionary alone, as the reader's own tests have it.
void WordReaderTest::initTestCase() {
    // Both readers must get the same dictionary and the same empty list of lexicons, or comparing
    // their output in words_makeUpTheReading would mean nothing.
    kanji_ = std::make_unique<reading::KanjiReader>(std::string(), std::vector<reading::LexiconFile>{});
    words_ = std::make_unique<reading::WordReader>(std::string(), std::vector<reading::LexiconFile>{});
}

// The window reads word by word, the filter text by text: both must give the same.
void WordReaderTest::words_makeUpTheReading_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("sentence") << "日本語を話します。今日は東京へ行きます。";
    QTest::newRow("kana kept in a morpheme") << "ソ連の話し";
    QTest::newRow("blanks, empty lines, CR LF, lone CR") << "  東京\r\n\r\n　\t大阪\r京都 です";
    QTest::newRow("numbers and counters") << "6月20日に第1版を３冊、一か月で三百円";
    QTest::newRow("beyond the BMP, unread kanji") << "𠮷野家と彁と東京";
    QTest::newRow("NUL and unpaired surrogate")
        << QString(QStringLiteral("東京%1大阪%2京都")).arg(QChar(0), QChar(0xD800));
    // 9 units repeated 2000 times make one line of 18000, with a full stop after each sentence;
    // the next row has 16800 units and no punctuation at all.
    QTest::newRow("line longer than MeCab is given at once") << QStringLiteral("東京都庁の報告書。").repeated(2000);
    QTest::newRow("long line without punctuation") << QStringLiteral("報告起動東京大阪").repeated(2100);
    QTest::newRow("variation selectors inside and after words")
        << QStringLiteral("葛\U000E0100飾区の神\uFE00社と東京\uFE01へ");
    QTest::newRow("readings the text gives") << "｜小鳥遊《たかなし》さんは東京《とーきょー》へ";
    QTest::newRow("no kanji") << "かな カナ abc";
    QTest::newRow("empty") << "";
}

void WordReaderTest::words_makeUpTheReading() {
    QFETCH(QString, text);
    const std::vector<reading::Word> words = words_->Words(U16(text));
    // WithReadings puts each word's reading in the place of its span, so one wrong span or reading
    // makes the two texts differ.
    QCOMPARE(Q(reading::WithReadings(U16(text), words)), Q(kanji_->Read(U16(text))));
    // The words must come in text order, not overlap, not be empty and end within the text.
    // WithReadings is given them as they are, so these checks show that the spans are sound in
    // themselves and not just that the result looks right.
    std::size_t end = 0;
    for (const reading::Word& word : words) {
        QVERIFY(word.start >= end && word.length > 0);
        end = word.start + word.length;
    }
    QVERIFY(end <= std::size_t(text.size()));
}

void WordReaderTest::words_placesAndReadings() {
    const QString text = QStringLiteral("今日、ソ連の話し\r\n𠮷と彁と東京");
    // CR LF takes offsets 8 and 9 and 𠮷 takes 10 and 11, so 東京 starts at 15. 𠮷 and 彁 have no
    // entry, as no reading is found for them.
    const std::vector<reading::Word> expected{
        {0, 2, u"きょう"}, {3, 2, u"ソれん"}, {6, 2, u"はなし"}, {15, 2, u"とうきょう"}};
    const std::vector<reading::Word> words = words_->Words(U16(text));
    // Comes before the loop, which would otherwise index past the end of the expected words.
    QCOMPARE(words.size(), expected.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        QCOMPARE(words[i].start, expected[i].start);
        QCOMPARE(words[i].length, expected[i].length);
        QCOMPARE(Q(words[i].reading), Q(expected[i].reading));
    }
}

// '|' marks the caret, or with `character` the character after it (the one under the
// mouse pointer); the expected word, or nothing when none is found.
void WordReaderTest::kanjiWordAt_data() {
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("character");
    QTest::newRow("caret before a word") << "明日は|東京へ" << "東京" << false;
    QTest::newRow("caret inside") << "明日は東|京へ" << "東京" << false;
    QTest::newRow("caret just after, kana follows") << "明日は東京|へ" << "東京" << false;
    QTest::newRow("between two words: the one after") << "今日|東京へ" << "東京" << false;
    QTest::newRow("a word without a reading") << "|彁です" << "彁" << false;
    QTest::newRow("kana all around") << "ひら|がなです" << "" << false;
    QTest::newRow("across a line break: not the next line") << "かな|\n東京" << "" << false;
    // The caret is at 2001, after 500 sentences of four units and 京.
    QTest::newRow("in a long line, far from its start") << QStringLiteral("東京へ。").repeated(500) + "京|都" << "京都" << false;
    QTest::newRow("a number read with its counter: the two") << "今から三|分で" << "三分" << false;
    // The same text and place as the caret row above, which finds 東京. Asked about the character,
    // the word before it no longer counts, since へ itself is kana.
    QTest::newRow("the character under the pointer: kana after a word") << "明日は東京|へ" << "" << true;
    QTest::newRow("the character under the pointer: the word's last") << "明日は東|京へ" << "東京" << true;
    QTest::newRow("the character under the pointer: the next word's first") << "今日|東京へ" << "東京" << true;
    // The selector takes two units, so the caret is at 3 and the word found spans four units: 葛,
    // its selector and 飾.
    QTest::newRow("a selector stays with its kanji") << QStringLiteral("葛\U000E0100|飾区へ")
                                                     << QStringLiteral("葛\U000E0100飾") << false;
}

void WordReaderTest::kanjiWordAt() {
    QFETCH(QString, marked);
    QFETCH(QString, expected);
    QFETCH(bool, character);
    const qsizetype caret = marked.indexOf('|');
    // Taking the mark out leaves everything before it in place, so its index is the caret's offset
    // in the clean text: 3 in 明日は|東京へ.
    const QString text = QString(marked).remove(caret, 1);
    const std::optional<reading::TextSpan> word = words_->KanjiWordAt(U16(text), std::size_t(caret), character);
    // No word at all becomes a null string, which compares equal to the empty one the rows expect.
    QCOMPARE(word ? text.mid(qsizetype(word->start), qsizetype(word->length)) : QString(), expected);
}

// The word is the first place of `word` in `sentence`; `readings` starts the list, in
// order; `absent` is in no place of it. Where the word is one that Words gives, the list
// starts with the reading it gives.
void WordReaderTest::readings_data() {
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("absent");
    QTest::newRow("the sentence's reading first, then the other entry")
        << "今日は晴れです。" << "今日" << QStringList{"きょう", "こんにち"} << "";
    QTest::newRow("a number and its counter: as the rules read them") << "一人で行く" << "一人" << QStringList{"ひとり"}
                                                                      << "";
    // し is part of the word and must be in the reading, while the kanji before it must not survive
    // there.
    QTest::newRow("kana of the word stay as written") << "話しをする" << "話し" << QStringList{"はなし"} << "話し";
    QTest::newRow("a word without reading has none") << "彁です" << "彁" << QStringList{} << "彁";
    QTest::newRow("a counter after digits: the rule's reading, then the dictionary's")
        << "6月に" << "月" << QStringList{"がつ"} << "";
    // さんふん is what joining the separate readings of 三 and 分 would give; the counter's sound change
    // must already be in the list.
    QTest::newRow("a kanji number with its counter, read together")
        << "三分で" << "三分" << QStringList{"さんぷん"} << "さんふん";
    QTest::newRow("a selector does not split the word")
        << QStringLiteral("葛\U000E0100飾区へ") << QStringLiteral("葛\U000E0100飾区") << QStringList{"かつしかく"} << "";
    QTest::newRow("a stretch the dictionary lacks: its next-best readings")
        << "東京大阪へ" << "東京大阪" << QStringList{"とうきょうおおさか"} << "";
    QTest::newRow("a dictionary word of a number and its counter: its counter reading too")
        << "一行は宿に着いた" << "一行" << QStringList{"いっこう", "いちぎょう"} << "";
    QTest::newRow("a name last") << "一行は宿に着いた" << "一行" << QStringList{"いっこう", "いちぎょう", "かずゆき"} << "";
    // The digit stays a digit in the regular reading, while ついたち replaces it together with the
    // counter.
    QTest::newRow("one day: the first and a day") << "1日に" << "1日" << QStringList{"1にち", "ついたち"} << "";
    // The word asked for is the whole ruby, from the bar to 》, ten units; the reading in the marks
    // comes before what the dictionary says of the base alone.
    QTest::newRow("a reading the text gives, then its base's") << "｜東京《とーきょー》へ" << "｜東京《とーきょー》"
                                                               << QStringList{"とーきょー", "とうきょう"} << "";
}

void WordReaderTest::readings() {
    QFETCH(QString, sentence);
    QFETCH(QString, word);
    QFETCH(QStringList, readings);
    QFETCH(QString, absent);
    // The word must occur in the sentence: indexOf gives -1 otherwise, which would turn into a
    // huge start.
    const reading::TextSpan span{std::size_t(sentence.indexOf(word)), std::size_t(word.size())};
    const std::vector<reading::WordReader::Candidate> candidates = words_->Candidates(U16(sentence), span);
    QVERIFY(candidates.size() <= reading::WordReader::kMostReadings);
    QStringList found = Strings(candidates, span);
    // Only the start of the list is compared, so a row need not name every reading. A list that is
    // too short fails, as mid then returns fewer items. A row that expects no readings passes here
    // with any list and relies on its absent reading.
    QVERIFY2(found.mid(0, readings.size()) == readings, qPrintable(found.join(' ')));
    // removeDuplicates returns how many items it took out, so 0 means that each reading is offered
    // once.
    QCOMPARE(found.removeDuplicates(), 0);
    if (!absent.isEmpty()) QVERIFY2(!found.contains(absent), qPrintable(found.join(' ')));
    // When Words has exactly this span, its reading has to lead the list. value(0) gives an empty
    // string for an empty list, so that case fails the comparison and does not read out of range.
    for (const reading::Word& read : words_->Words(U16(sentence)))
        if (read.start == span.start && read.length == span.length) QCOMPARE(found.value(0), Q(read.reading));
    // A reading may keep digits, as in 1にち, but no kanji from U+4E00 to U+9FFF may be left in it.
    for (const QString& reading : found)
        for (const QChar c : reading) QVERIFY2(!(c >= u'\u4E00' && c <= u'\u9FFF'), qPrintable(reading));
}

// Stretches wider than the word: a word that swallowed its neighbour's start, cut in two;
// a stretch the word lists know with readings of their own.
void WordReaderTest::candidates_stretchesThatHoldTheWord() {
    const std::u16string text = u"各行の末尾";
    QVERIFY(words_->Words(text).front().reading == u"かくこう");  // what the test stands on
    // The span 各行 is read かくこう in the text; the list must also offer かくぎょう, with 行 read by itself.
    const std::vector<reading::WordReader::Candidate> cut = words_->Candidates(text, {0, 2});
    QVERIFY(std::find(cut.begin(), cut.end(), reading::WordReader::Candidate{{0, 2}, u"かくぎょう"}) != cut.end());

    // Declared before the reader, so the folder is removed after the reader is gone.
    const QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral("SKK-JISYO.test"));
    // EUC-JP for かじや /鍛冶屋/ and たんやや /鍛冶屋/: two readings, so that the reader leaves
    // the dictionary's pieces as they are.
    WriteBytes(list, "\xa4\xab\xa4\xb8\xa4\xe4 /\xc3\xc3\xcc\xea\xb2\xb0/\n"
                     "\xa4\xbf\xa4\xf3\xa4\xe4\xa4\xe4 /\xc3\xc3\xcc\xea\xb2\xb0/\n");
    reading::WordReader reader(std::string(), {{QFile::encodeName(list).toStdString()}});
    const std::u16string smith = u"鍛冶屋の";
    // The list's two readings leave the reader's own たんやや in place. This fixes the state that the
    // checks on the candidates start from.
    QCOMPARE(Q(reading::WithReadings(smith, reader.Words(smith))), QStringLiteral("たんややの"));
    // The span asked for is 鍛冶, two units, yet かじや is expected for three: the candidate's own span
    // says what it covers.
    const std::vector<reading::WordReader::Candidate> whole = reader.Candidates(smith, {0, 2});
    QVERIFY(std::find(whole.begin(), whole.end(), reading::WordReader::Candidate{{0, 3}, u"かじや"}) != whole.end());
    // たんやや is what the text is already read as, so the wider stretch must not offer it again.
    QVERIFY(std::find(whole.begin(), whole.end(), reading::WordReader::Candidate{{0, 3}, u"たんやや"}) == whole.end());
}

void WordReaderTest::readings_outsideTheText() {
    const std::u16string text = u"今日\n明日";
    // The text has five units, with the line break at 2. This span would end at 6, the next one
    // runs from 1 to 4 over the break, and the last one is empty.
    QVERIFY(words_->Candidates(text, {1, 5}).empty());   // past the end
    QVERIFY(words_->Candidates(text, {1, 3}).empty());   // across the line break
    QVERIFY(words_->Candidates(text, {0, 0}).empty());
}

// The other readings come from the field the dictionary keeps them in: UniDic's kana
// (イッ), not its lemma's reading (イク) nor the pronunciation (トーキョー).
void WordReaderTest::readings_throughAUniDicShapedDictionary() {
    const QTemporaryDir folder;
    // The small dictionary has no connection costs, so the word cost alone ranks the two entries
    // for 東京: トウキョウ with 100 comes before トウケイ with 300.
    const QString dictionary = BuildDictionary(
        folder.path(),
        "東京,0,0,100,名詞,固有名詞,地名,一般,*,*,トウキョウ,東京,東京,トーキョー,東京,トーキョー,固,*,*,*,*,"
        "\"名詞%F1,動詞%F2\",*,固有名,トウキョウ,トウキョウ,トウキョウ,トウキョウ,0,\"C1,C2\",*,1,2\n"
        "東京,0,0,300,名詞,固有名詞,地名,一般,*,*,トウケイ,東京,東京,トーケー,東京,トーケー,固,*,*,*,*,"
        "*,*,固有名,トウケイ,トウケイ,トウケイ,トウケイ,0,\"C1,C2\",*,5,6\n"
        "行っ,0,0,100,動詞,非自立可能,*,*,五段-カ行,連用形-促音便,イク,行く,行っ,イッ,行く,イク,和,*,*,*,*,"
        "*,*,用,イッ,イク,イク,イク,0,\"C1,C2\",*,3,4\n",
        "名詞,普通名詞,一般,*,*,*");
    if (dictionary.isEmpty()) QSKIP("MeCab's indexer (mecab-utils) is not installed");
    reading::WordReader reader(dictionary.toStdString(), {});
    const std::u16string text = u"東京へ行った";
    QCOMPARE(Strings(reader.Candidates(text, {0, 2}), {0, 2}), (QStringList{"とうきょう", "とうけい"}));
    // The entry has イッ in one field and イク in others, so this result shows which field was taken.
    QCOMPARE(Strings(reader.Candidates(text, {3, 2}), {3, 2}), QStringList{"いっ"});
    // へ and た are in no entry and stay as they were written.
    QCOMPARE(Q(reading::WithReadings(text, reader.Words(text))), QStringLiteral("とうきょうへいった"));
}

void WordReaderTest::missingDictionary_refusedAsTheReaderRefusesIt() {
    const QTemporaryDir empty;
    // The folder exists but holds no dictionary. The error must come from the constructor, so that
    // no reader without a dictionary can exist.
    QVERIFY_THROWS_EXCEPTION(reading::DictionaryError, reading::WordReader(empty.path().toStdString()));
}

QTEST_GUILESS_MAIN(WordReaderTest)
#include "test_word_reader.moc"
