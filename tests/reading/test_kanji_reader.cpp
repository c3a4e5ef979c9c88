#include "child_process.h"
#include "root_cases.h"
#include "small_dictionary.h"
#include "test_support.h"

#include "reading/kanji_reader.h"
#include "reading/stream_reader.h"

#include "dictionary_check.h"
#include "mecab_library_loader.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace test_support;

namespace {

std::vector<reading::LexiconFile> NoLexicons() { return {}; }

}  // namespace

class KanjiReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reads_data();
    void reads();
    void longLine_readsAsShortLines();
    void dictionaryOfAnotherLayout_readThroughItsReadingField_data();
    void dictionaryOfAnotherLayout_readThroughItsReadingField();
    void dictionaryWithoutDicrc_readAllTheSame();
    void installedDictionaries_readByTheirNeighbours_data();
    void installedDictionaries_readByTheirNeighbours();
    void lexicon_readsACompoundTheDictionaryLacks();
    void userDictionary_takesEffect();
    void missingDictionary_namesThePackage();
    void damagedDictionary_isBrokenNotMissing_data();
    void damagedDictionary_isBrokenNotMissing();
    void loadFailure_foundOutByLooking_data();
    void loadFailure_foundOutByLooking();
    void missingLibrary_namesThePackage_data();
    void missingLibrary_namesThePackage();

private:
    std::unique_ptr<reading::KanjiReader> reader_;
};

// The dictionary alone: the readings here do not depend on the word lists installed.
void KanjiReaderTest::initTestCase() { reader_ = std::make_unique<reading::KanjiReader>(std::string(), NoLexicons()); }

void KanjiReaderTest::reads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sentence") << "日本語を話します。" << "にほんごをはなします。";
    QTest::newRow("reading, not pronunciation; particle as written") << "東京は" << "とうきょうは";
    QTest::newRow("katakana, ASCII, full-width digits") << "カタカナとASCIIと１２３の東京 km"
                                                        << "カタカナとASCIIと１２３のとうきょう km";
    QTest::newRow("kana of a morpheme stay as written") << "ソ連" << "ソれん";
    QTest::newRow("leading blanks and empty lines") << "  東京\n\n\n　\t漢字\n" << "  とうきょう\n\n\n　\tかんじ\n";
    QTest::newRow("CR LF and lone CR") << "東京\r\n\r\n大阪\r京都" << "とうきょう\r\n\r\nおおさか\rきょうと";
    QTest::newRow("kanji without a reading") << "彁と𠮷と東京" << "彁と𠮷ととうきょう";
    QTest::newRow("NUL and unpaired surrogate")
        << QString(QStringLiteral("東京%1大阪%2京都")).arg(QChar(0), QChar(0xD800))
        << QString(QStringLiteral("とうきょう%1おおさか%2きょうと")).arg(QChar(0), QChar(0xD800));
    QTest::newRow("line longer than MeCab is given at once")
        << QStringLiteral("東京。").repeated(4000) << QStringLiteral("とうきょう。").repeated(4000);
    QTest::newRow("no kanji") << "かな カナ abc" << "かな カナ abc";
    // Numbers and counters as they are said; digits stay digits.
    QTest::newRow("counters after digits") << "6月20日に3本、第1版、10分間、3 日後、5行目"
                                           << "6がつ20かに3ぼん、だい1ぱん、10ぷんかん、3 かご、5ぎょうめ";
    QTest::newRow("full-width digits as ASCII ones") << "６月に１０分" << "６がつに１０ぷん";
    QTest::newRow("kanji numbers") << "一か月と一分と三百円と一人" << "いっかげつといっぷんとさんびゃくえんとひとり";
    // Default-ignorable characters split no word: the selectors go with the word read,
    // a zero-width space between words stays.
    QTest::newRow("variation selectors inside words")
        << QStringLiteral("葛󠄀飾区と神︀社と東京︀") << "かつしかくとじんじゃととうきょう";
    QTest::newRow("selector of a kanji without a reading") << QStringLiteral("彁︀と") << QStringLiteral("彁︀と");
    QTest::newRow("zero-width space between words") << QStringLiteral("東京​大阪") << QStringLiteral("とうきょう​おおさか");
    // Readings the text gives: the base gives way to them, marks and all; nothing is
    // read twice, and 《…》 after no kanji stays as written.
    QTest::newRow("ruby with a bar and after kanji") << "｜小鳥遊《たかなし》さんは東京《とーきょー》へ"
                                                     << "たかなしさんはとーきょーへ";
    QTest::newRow("ruby in katakana, a base without kanji") << "魔法《マジック》と|ＡＩ《エーアイ》"
                                                            << "マジックとエーアイ";
    QTest::newRow("brackets after kana, kanji in brackets after kanji") << "これは《源氏》と古典《源氏》"
                                                                       << "これは《げんじ》とこてん《げんじ》";
    QTest::newRow("empty brackets, a bar alone") << "東京《》と｜大阪" << "とうきょう《》と｜おおさか";
    QTest::newRow("ruby in a long line") << QStringLiteral("東京《とーきょー》").repeated(2000)
                                         << QStringLiteral("とーきょー").repeated(2000);
    QTest::newRow("empty") << "" << "";
}

// Whole, and fed in pieces of every few units as the filter streams it.
void KanjiReaderTest::reads() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Q(reader_->Read(U16(text))), expected);
    for (const qsizetype piece : {1, 3, 1000}) {
        reading::StreamReader stream(*reader_);
        std::u16string streamed;
        for (qsizetype i = 0; i < text.size(); i += piece) stream.Feed(U16(text.mid(i, piece)), streamed);
        stream.Finish(streamed);
        QCOMPARE(Q(streamed), expected);
    }
}

namespace {

// A stretch that reads the same alone and twice in a row, without blank or punctuation,
// so that a line of it has to be cut between words.
constexpr char16_t kUnit[] = u"報告書の手順で機械を起動して東京都内の会議室に";

std::u16string Repeated(std::u16string_view unit, std::size_t times) {
    std::u16string text;
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

}  // namespace

// A line of a megabyte without a blank: every cut falls between words, and the readings
// are those of the stretch alone, whole or in pieces of any size.
void KanjiReaderTest::longLine_readsAsShortLines() {
    const std::u16string unit(kUnit);
    const std::u16string read = reader_->Read(unit);
    QCOMPARE(reader_->Read(unit + unit), read + read);  // what the test stands on
    const std::size_t times = 1024 * 1024 / 3 / unit.size() + 1;
    const std::u16string line = Repeated(unit, times);
    QVERIFY(line.size() > 300'000);
    const std::u16string expected = Repeated(read, times);
    QVERIFY(reader_->Read(line) == expected);
    for (const std::size_t piece : {std::size_t(4097), std::size_t(100'000)}) {
        reading::StreamReader stream(*reader_);
        std::u16string streamed;
        for (std::size_t i = 0; i < line.size(); i += piece)
            stream.Feed(std::u16string_view(line).substr(i, piece), streamed);
        stream.Finish(streamed);
        QVERIFY2(streamed == expected, qPrintable(QStringLiteral("pieces of %1").arg(piece)));
    }
}

// The reading field is found by the features' layout, whatever the words: UniDic's kana
// (its reading of the form written, イッ, not the lemma's イク nor the pronunciation
// トーキョー), with a quoted field holding commas before it; a layout that keeps no
// reading where IPADIC or UniDic keep theirs is refused, naming them.
void KanjiReaderTest::dictionaryOfAnotherLayout_readThroughItsReadingField_data() {
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QByteArray>("unknown");
    QTest::addColumn<QString>("expected");  // empty: refused
    QTest::newRow("UniDic 2.2 and later")
        << QByteArray("東京,0,0,100,名詞,固有名詞,地名,一般,*,*,トウキョウ,東京,東京,トーキョー,東京,トーキョー,固,*,*,*,*,"
                      "\"名詞%F1,動詞%F2\",*,固有名,トウキョウ,トウキョウ,トウキョウ,トウキョウ,0,\"C1,C2\",*,1,2\n"
                      "行っ,0,0,100,動詞,非自立可能,*,*,五段-カ行,連用形-促音便,イク,行く,行っ,イッ,行く,イク,和,*,*,*,*,"
                      "*,*,用,イッ,イク,イク,イク,0,\"C1,C2\",*,3,4\n")
        << QByteArray("名詞,普通名詞,一般,*,*,*") << "とうきょうへいった";
    QTest::newRow("UniDic 2.1.2")
        << QByteArray("東京,0,0,100,名詞,固有名詞,地名,一般,*,*,トウキョウ,東京,東京,トーキョー,東京,トーキョー,固,*,*,*,*,"
                      "トウキョウ,トウキョウ,トウキョウ,トウキョウ,*,*,0,\"C1,C2\",*\n"
                      "行っ,0,0,100,動詞,非自立可能,*,*,五段-カ行,連用形-促音便,イク,行く,行っ,イッ,行く,イク,和,*,*,*,*,"
                      "イッ,イク,イク,イク,*,*,0,\"C1,C2\",*\n")
        << QByteArray("名詞,普通名詞,一般,*,*,*") << "とうきょうへいった";
    QTest::newRow("NAIST-jdic")
        << QByteArray("東京,0,0,100,名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー,,\n"
                      "行っ,0,0,100,動詞,自立,*,*,五段・カ行促音便,連用タ接続,行く,イッ,イッ,,\n")
        << QByteArray("名詞,一般,*,*,*,*,*") << "とうきょうへいった";
    QTest::newRow("seven fields") << QByteArray("東京,0,0,100,名詞,地名,*,*,東京,トウキョウ,トウキョウ\n")
                                  << QByteArray("名詞,*,*,*,*,*,*") << "";
}

void KanjiReaderTest::dictionaryOfAnotherLayout_readThroughItsReadingField() {
    QFETCH(QByteArray, entries);
    QFETCH(QByteArray, unknown);
    QFETCH(QString, expected);
    const QTemporaryDir folder;
    const QString dictionary = BuildDictionary(folder.path(), entries, unknown);
    if (dictionary.isEmpty()) QSKIP("MeCab's indexer (mecab-utils) is not installed");
    if (expected.isEmpty()) {
        try {
            reading::KanjiReader reader(dictionary.toStdString());
            QFAIL("a dictionary without readings was taken");
        } catch (const reading::DictionaryError& e) {
            QCOMPARE(e.cause(), reading::DictionaryError::Cause::Unsupported);
            QVERIFY2(QString::fromStdString(e.file()).contains(folder.path()), e.what());
        }
        return;
    }
    reading::KanjiReader reader(dictionary.toStdString(), NoLexicons());
    QCOMPARE(Q(reader.Read(u"東京へ行った")), expected);
}

// Open JTalk's NAIST-jdic has no dicrc, without which MeCab opens nothing: the reader
// opens it through a folder of its own, gone once MeCab has the files.
void KanjiReaderTest::dictionaryWithoutDicrc_readAllTheSame() {
    const QTemporaryDir folder;
    const QString dictionary =
        BuildDictionary(folder.path(), "東京,0,0,100,名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー,0/4,C1\n",
                        "名詞,一般,*,*,*,*,*");
    if (dictionary.isEmpty()) QSKIP("MeCab's indexer (mecab-utils) is not installed");
    QVERIFY(QFile::remove(dictionary + QStringLiteral("/dicrc")));
    const QTemporaryDir tmp;
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const auto restore = qScopeGuard([&] { before.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", before); });
    reading::KanjiReader reader(QFile::encodeName(dictionary).toStdString(), NoLexicons());
    QCOMPARE(Q(reader.Read(u"東京へ")), QStringLiteral("とうきょうへ"));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // A folder that holds no dictionary at all is still missing one.
    QVERIFY(QFile::remove(dictionary + QStringLiteral("/sys.dic")));
    QVERIFY_THROWS_EXCEPTION(reading::DictionaryError, reading::KanjiReader(QFile::encodeName(dictionary).toStdString()));
}

// Debian's dictionaries, where they are installed, by their folders: MeCab's default is
// left alone. IPADIC and NAIST-jdic choose among their entries by the neighbours, UniDic
// gives the reading a reader writes rather than the one said (ほんと, すうぷん, ころ, なん).
void KanjiReaderTest::installedDictionaries_readByTheirNeighbours_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString ipadic = qEnvironmentVariable("IPADIC_DICTIONARY", QStringLiteral("/var/lib/mecab/dic/ipadic-utf8"));
    QTest::newRow("IPADIC") << ipadic << "二人の間には他の値を返す。次の行へ"
                            << "ふたりのあいだにはほかのあたいをかえす。つぎのぎょうへ";
    QTest::newRow("IPADIC, counters") << ipadic << "何世紀も前の4月1日、一桁の数"
                                      << "なんせいきもまえの4がつついたち、ひとけたのかず";
    QTest::newRow("NAIST-jdic") << "/var/lib/mecab/dic/naist-jdic" << "二人の間には机の上に" << "ふたりのあいだにはつくえのうえに";
    QTest::newRow("NAIST-jdic of Open JTalk") << "/var/lib/mecab/dic/open-jtalk/naist-jdic" << "東京へ行った"
                                              << "とうきょうへいった";
    QTest::newRow("UniDic") << "/var/lib/mecab/dic/unidic" << "本当に数分で、1990年頃に何かが川の流れに"
                            << "ほんとうにすうふんで、1990ねんごろになにかがかわのながれに";
}

void KanjiReaderTest::installedDictionaries_readByTheirNeighbours() {
    QFETCH(QString, folder);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    if (!QFile::exists(folder + QStringLiteral("/sys.dic"))) QSKIP(qPrintable(folder + QStringLiteral(" is not installed")));
    reading::KanjiReader reader(QFile::encodeName(folder).toStdString(), NoLexicons());
    QCOMPARE(Q(reader.Read(U16(text))), expected);
}

// A word list in SKK's layout reads what the dictionary cannot (閾値) or cuts (同|梱); the
// lists installed (skkdic's) are the reader's own unless it is told otherwise.
void KanjiReaderTest::lexicon_readsACompoundTheDictionaryLacks() {
    const QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral("SKK-JISYO.test"));
    // EUC-JP for どうこん /同梱/ and しきいち /閾値/.
    WriteBytes(list, QByteArray(";; okuri-nasi entries.\n"
                                "\xa4\xc9\xa4\xa6\xa4\xb3\xa4\xf3 /\xc6\xb1\xba\xad/\n"
                                "\xa4\xb7\xa4\xad\xa4\xa4\xa4\xc1 /\xef\xe7\xc3\xcd/\n"));
    const std::u16string text = u"同梱の閾値";
    QVERIFY(reader_->Read(text) != u"どうこんのしきいち");  // what the test stands on
    reading::KanjiReader reader(std::string(), {{QFile::encodeName(list).toStdString()}});
    QCOMPARE(Q(reader.Read(text)), QStringLiteral("どうこんのしきいち"));
    QCOMPARE(reading::InstalledLexicons(), (std::vector<reading::LexiconFile>{{"/usr/share/skk/SKK-JISYO.L"}}));
}

// MeCab's rc file names the user dictionaries: a name IPADIC misreads is read as the
// user's dictionary says.
void KanjiReaderTest::userDictionary_takesEffect() {
    const QString indexer = qEnvironmentVariable("MECAB_DICT_INDEX"), ipadic = qEnvironmentVariable("IPADIC_SOURCE"),
                  system = qEnvironmentVariable("IPADIC_DICTIONARY");
    if (indexer.isEmpty() || ipadic.isEmpty() || system.isEmpty())
        QSKIP("MeCab's indexer or IPADIC's source definitions are missing");
    const QTemporaryDir folder;
    const QString words = folder.filePath(QStringLiteral("names.csv")), dictionary = folder.filePath(QStringLiteral("names.dic"));
    WriteBytes(words, "小鳥遊,1290,1290,1000,名詞,固有名詞,人名,姓,*,*,小鳥遊,タカナシ,タカナシ\n");
    QProcess index;
    index.start(indexer, {"-d", ipadic, "-u", dictionary, "-f", "utf-8", "-t", "utf-8", words});
    QVERIFY(index.waitForFinished());
    QVERIFY2(index.exitCode() == 0, index.readAllStandardError().constData());
    QVERIFY(reader_->Read(u"小鳥遊さん") != u"たかなしさん");  // what the test stands on

    const QString rc = folder.filePath(QStringLiteral("mecabrc"));
    WriteBytes(rc, "dicdir = " + QFile::encodeName(system) + "\nuserdic = " + QFile::encodeName(dictionary) + "\n");
    const QByteArray before = qgetenv("MECABRC");
    qputenv("MECABRC", QFile::encodeName(rc));
    const auto restore = qScopeGuard([&] { before.isNull() ? qunsetenv("MECABRC") : qputenv("MECABRC", before); });
    reading::KanjiReader reader(std::string(), NoLexicons());
    QCOMPARE(Q(reader.Read(u"小鳥遊さんと東京")), QStringLiteral("たかなしさんととうきょう"));
}

void KanjiReaderTest::missingDictionary_namesThePackage() {
    const QTemporaryDir empty;
    try {
        reading::KanjiReader reader(empty.path().toStdString());
        QFAIL("an empty folder was taken as a dictionary");
    } catch (const reading::DictionaryError& e) {
        QCOMPARE(e.cause(), reading::DictionaryError::Cause::Missing);
        QCOMPARE(QString::fromStdString(e.detail()),
                 QStringLiteral("no such file or directory: %1/dicrc").arg(empty.path()));
    }
}

// The installed dictionary, its files linked into a folder of the test's, but one made in
// the test: damaged, missing, or with another charset in its header. %1: the folder.
void KanjiReaderTest::damagedDictionary_isBrokenNotMissing_data() {
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("content");  // empty: the file is missing
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("detail");
    QTest::newRow("system dictionary cut short") << "sys.dic" << QByteArray(50, 'x')
        << int(reading::DictionaryError::Cause::Broken) << "%1/sys.dic" << "dictionary file is broken: %1/sys.dic";
    QTest::newRow("system dictionary of the wrong size") << "sys.dic" << QByteArray(4096, '\0')
        << int(reading::DictionaryError::Cause::Broken) << "%1/sys.dic" << "dictionary file is broken: %1/sys.dic";
    QTest::newRow("unknown-word dictionary missing") << "unk.dic" << QByteArray()
        << int(reading::DictionaryError::Cause::Broken) << "%1/unk.dic" << "no such file or directory: %1/unk.dic";
    QTest::newRow("connection matrix cut short") << "matrix.bin" << QByteArray(10, 'x')
        << int(reading::DictionaryError::Cause::Broken) << "%1/matrix.bin" << "file size is invalid: %1/matrix.bin";
    QTest::newRow("system dictionary in EUC-JP") << "sys.dic" << QByteArray("EUC-JP")
        << int(reading::DictionaryError::Cause::Unsupported) << "%1/sys.dic" << "not in UTF-8 but in EUC-JP";
}

void KanjiReaderTest::damagedDictionary_isBrokenNotMissing() {
    QFETCH(QString, damaged);
    QFETCH(QByteArray, content);
    QFETCH(int, cause);
    QFETCH(QString, file);
    QFETCH(QString, detail);
    const QString installed = QStringLiteral("/var/lib/mecab/dic/debian");
    if (!QFile::exists(installed + QStringLiteral("/sys.dic"))) QSKIP("no dictionary installed");
    const QTemporaryDir folder;
    for (const char* name : {"dicrc", "char.bin", "matrix.bin", "sys.dic", "unk.dic"}) {
        const QString link = folder.filePath(QString::fromLatin1(name));
        if (name == damaged) {
            if (content == "EUC-JP") {
                // The header's charset field, 40 bytes in, is what MeCab reports.
                QVERIFY(QFile::copy(installed + QLatin1Char('/') + damaged, link));
                QFile header(link);
                QVERIFY(header.open(QIODevice::ReadWrite));
                QVERIFY(header.seek(40));
                QCOMPARE(header.write(QByteArray("EUC-JP").leftJustified(32, '\0')), qint64(32));
            } else if (!content.isEmpty()) {
                WriteBytes(link, content);
            }
            continue;
        }
        QVERIFY(QFile::link(installed + QLatin1Char('/') + QLatin1String(name), link));
    }
    file.replace("%1", folder.path());
    detail.replace("%1", folder.path());
    try {
        reading::KanjiReader reader(QFile::encodeName(folder.path()).toStdString());
        QFAIL("a damaged dictionary was taken");
    } catch (const reading::DictionaryError& e) {
        QCOMPARE(int(e.cause()), cause);
        QCOMPARE(QString::fromStdString(e.file()), file);
        QCOMPARE(QString::fromStdString(e.detail()), detail);
        QVERIFY(!e.packageHelps());
    }
}

// MeCab says "no such file or directory" for any file it cannot open or map, and names no
// file for some: the reader finds out which file is at fault, and the system's reason.
// %1: the test's dictionary, the installed one's files linked into a folder of its own.
void KanjiReaderTest::loadFailure_foundOutByLooking_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("detail");  // with no error number
    using Cause = reading::DictionaryError::Cause;
    QTest::newRow("char.bin missing") << "no char.bin" << false << int(Cause::Broken) << "%1/char.bin" << ENOENT << "";
    QTest::newRow("sys.dic empty") << "empty sys.dic" << false << int(Cause::Broken) << "%1/sys.dic" << 0
                                   << "the file is empty";
    QTest::newRow("MECABRC names a file that is not there") << "rc missing" << false << int(Cause::Unreadable)
                                                             << "%1/missing-mecabrc" << ENOENT << "";
    QTest::newRow("memory limit") << "memory limit" << false << int(Cause::Unreadable) << "%1/sys.dic" << ENOMEM << "";
    QTest::newRow("out of descriptors") << "no descriptors" << false << int(Cause::Unreadable) << "%rc" << EMFILE << "";
    QTest::newRow("sys.dic the user may not read") << "unreadable" << true << int(Cause::Unreadable) << "%1/sys.dic"
                                                   << EACCES << "";
}

void KanjiReaderTest::loadFailure_foundOutByLooking() {
    QFETCH(QString, situation);
    QFETCH(bool, needsRoot);
    QFETCH(int, cause);
    QFETCH(QString, file);
    QFETCH(int, errorNumber);
    QFETCH(QString, detail);
    MAZEKO_ROOT_CASE(needsRoot);
    const QString installed = QStringLiteral("/var/lib/mecab/dic/debian");
    if (!QFile::exists(installed + QStringLiteral("/sys.dic"))) QSKIP("no dictionary installed");
    if (situation == "memory limit" && kUnderAddressSanitizer) QSKIP("AddressSanitizer needs the address space");
    QTemporaryDir folder;
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
    for (const char* name : {"dicrc", "char.bin", "matrix.bin", "sys.dic", "unk.dic"}) {
        const QString copy = folder.filePath(QString::fromLatin1(name));
        if (situation == "no char.bin" && qstrcmp(name, "char.bin") == 0) continue;
        if (situation == "empty sys.dic" && qstrcmp(name, "sys.dic") == 0) {
            WriteBytes(copy, QByteArray());
            continue;
        }
        QVERIFY(QFile::copy(installed + QLatin1Char('/') + QLatin1String(name), copy));
    }
    if (situation == "unreadable") QVERIFY(QFile::setPermissions(folder.filePath("sys.dic"), QFile::ReadOwner));
    file.replace("%1", folder.path());
    file.replace("%rc", QString::fromStdString(reading::detail::MeCabRcFile()));
    const QByteArray before = qgetenv("MECABRC");
    const auto restore = qScopeGuard([&] { before.isNull() ? qunsetenv("MECABRC") : qputenv("MECABRC", before); });
    if (situation == "rc missing") qputenv("MECABRC", QFile::encodeName(folder.filePath("missing-mecabrc")));
    const std::string dictionary = QFile::encodeName(folder.path()).toStdString();
    // In a child: a limit, or another user, is not for the rest of the test.
    const auto load = [&]() -> int {
        if (situation == "memory limit") {
            // Room for a little more than the process has, not for the 50 MB of sys.dic.
            QFile statm(QStringLiteral("/proc/self/statm"));
            if (!statm.open(QIODevice::ReadOnly)) return 10;
            const rlim_t size = statm.readAll().split(' ').value(0).toULongLong() * rlim_t(::sysconf(_SC_PAGESIZE));
            const rlimit limit{size + (16 << 20), size + (16 << 20)};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) return 10;
        }
        if (situation == "no descriptors")
            while (::dup(0) >= 0) {
            }
        try {
            reading::KanjiReader reader(dictionary);
            return 11;
        } catch (const reading::DictionaryError& e) {
            if (int(e.cause()) != cause) return 12;
            if (QString::fromStdString(e.file()) != file) return 13;
            if (e.errorNumber() != errorNumber) return 14;
            if (errorNumber == 0 && QString::fromStdString(e.detail()) != detail) return 15;
            return e.packageHelps() ? 16 : 0;
        }
    };
    QCOMPARE(situation == "unreadable" ? RunAsNobody(load) : RunInChild(load), 0);
}

// MeCab's library is opened when the first reader is made; what stands in its place is
// reported as a missing dictionary is, naming the package that brings both. %1: a folder
// holding an empty file, empty.so.
void KanjiReaderTest::missingLibrary_namesThePackage_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such library") << "libmecab-missing.so.2" << "libmecab-missing.so.2";
    QTest::newRow("an empty file") << "%1/empty.so" << "%1/empty.so";
    QTest::newRow("a library without MeCab's functions") << "libc.so.6" << "mecab_model_new";
}

void KanjiReaderTest::missingLibrary_namesThePackage() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    const QTemporaryDir folder;
    WriteBytes(folder.filePath(QStringLiteral("empty.so")), "");
    file.replace("%1", folder.path());
    reason.replace("%1", folder.path());
    try {
        reading::detail::OpenMeCabLibrary(QFile::encodeName(file).constData());
        QFAIL("a stand-in was taken for MeCab's library");
    } catch (const reading::DictionaryError& e) {
        QCOMPARE(e.cause(), reading::DictionaryError::Cause::Missing);
        QVERIFY2(QString::fromStdString(e.detail()).contains(reason), e.what());
    }
}

QTEST_GUILESS_MAIN(KanjiReaderTest)
#include "test_kanji_reader.moc"
