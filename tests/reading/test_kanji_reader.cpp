#include "test_support.h"

#include "reading/kanji_reader.h"
#include "reading/mecab_library_loader.h"
#include "reading/stream_reader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace test_support;

class KanjiReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reads_data();
    void reads();
    void missingDictionary_namesThePackage();
    void damagedDictionary_isBrokenNotMissing_data();
    void damagedDictionary_isBrokenNotMissing();
    void missingLibrary_namesThePackage_data();
    void missingLibrary_namesThePackage();

private:
    std::unique_ptr<reading::KanjiReader> reader_;
};

void KanjiReaderTest::initTestCase() { reader_ = std::make_unique<reading::KanjiReader>(); }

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
        QVERIFY(!e.packaged());
    }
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
