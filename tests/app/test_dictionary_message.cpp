/*
 * Checks the Japanese sentence that DictionaryMessage makes from a DictionaryError. Each row holds
 * the four parts of an error and the whole text expected, so a change in wording or punctuation
 * fails too. The reason in brackets is the detail in the rows with error number 0, and the
 * system's text for the number in the others. message() builds the error from the row and
 * compares.
 */
#include "dictionary_message.h"

#include "reading/kanji_reader.h"

#include <QtTest>

#include <cerrno>

using reading::DictionaryError;

class DictionaryMessageTest : public QObject {
    Q_OBJECT

private slots:
    void message_data();
    void message();
};

// What the error box and K1's tooltip say: the file at fault and the system's reason, and
// installing or reinstalling only where it helps.
void DictionaryMessageTest::message_data() {
    // The cause travels as a plain int and is cast back to the enum in message().
    QTest::addColumn<int>("cause");
    // Bytes and not a QString, because a file name need not be valid UTF-8; one row below has such
    // a name.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("detail");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("message");
    // Files under this folder belong to the package, so a broken one leads to advice to reinstall
    // it. The same cause for a file under /home/u gets no such advice.
    const QByteArray packaged = "/var/lib/mecab/dic/ipadic-utf8";
    QTest::newRow("missing") << int(DictionaryError::Cause::Missing) << packaged + "/dicrc"
                             << QByteArray("no such file or directory: " + packaged + "/dicrc") << 0
                             << "漢字の読みに使う辞書がありません。パッケージ mecab-ipadic-utf8 をインストールしてください"
                                "（no such file or directory: /var/lib/mecab/dic/ipadic-utf8/dicrc）";
    QTest::newRow("packaged file missing") << int(DictionaryError::Cause::Broken) << packaged + "/char.bin" << QByteArray()
                                           << ENOENT
                                           << "漢字の読みに使う辞書のファイル /var/lib/mecab/dic/ipadic-utf8/char.bin が壊れています"
                                              "（No such file or directory）。パッケージ mecab-ipadic-utf8 を入れ直してください";
    QTest::newRow("own file empty") << int(DictionaryError::Cause::Broken) << QByteArray("/home/u/dic/sys.dic")
                                    << QByteArray("the file is empty") << 0
                                    << "漢字の読みに使う辞書のファイル /home/u/dic/sys.dic が壊れています（the file is empty）";
    // No advice to reinstall, although the file is a packaged one: new files would not cure a lack
    // of permission, nor the lack of memory in the next row.
    QTest::newRow("permission") << int(DictionaryError::Cause::Unreadable) << packaged + "/sys.dic" << QByteArray() << EACCES
                                << "漢字の読みに使うファイル /var/lib/mecab/dic/ipadic-utf8/sys.dic を読めません（Permission denied）";
    QTest::newRow("memory limit") << int(DictionaryError::Cause::Unreadable) << packaged + "/sys.dic" << QByteArray() << ENOMEM
                                  << "漢字の読みに使うファイル /var/lib/mecab/dic/ipadic-utf8/sys.dic を読めません"
                                     "（Cannot allocate memory）";
    QTest::newRow("MECABRC names a file that is not there")
        << int(DictionaryError::Cause::Unreadable) << QByteArray("/home/u/my-mecabrc") << QByteArray() << ENOENT
        << "漢字の読みに使うファイル /home/u/my-mecabrc を読めません（No such file or directory）";
    QTest::newRow("out of descriptors") << int(DictionaryError::Cause::Unreadable) << QByteArray("/etc/mecabrc") << QByteArray()
                                        << EMFILE << "漢字の読みに使うファイル /etc/mecabrc を読めません（Too many open files）";
    // 0xE9 opens a three-byte character in UTF-8, but '/' follows, so the byte cannot be decoded.
    // The message shows it as the four characters \xE9 and keeps the rest of the path readable.
    QTest::newRow("name not utf-8") << int(DictionaryError::Cause::Unreadable) << QByteArray("/home/u/dic\xE9/sys.dic")
                                    << QByteArray() << EACCES
                                    << "漢字の読みに使うファイル /home/u/dic\\xE9/sys.dic を読めません（Permission denied）";
    QTest::newRow("another dictionary") << int(DictionaryError::Cause::Unsupported) << QByteArray("/d/sys.dic")
                                        << QByteArray("not in UTF-8 but in EUC-JP") << 0
                                        << "辞書 /d/sys.dic は漢字の読みに使えません（not in UTF-8 but in EUC-JP）。"
                                           "使える辞書は IPADIC、NAIST-jdic、UniDic です";
}

void DictionaryMessageTest::message() {
    QFETCH(int, cause);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, detail);
    QFETCH(int, errorNumber);
    QFETCH(QString, message);
    const DictionaryError error(DictionaryError::Cause(cause), file.toStdString(), detail.toStdString(), errorNumber);
    QCOMPARE(DictionaryMessage(error), message);
}

QTEST_GUILESS_MAIN(DictionaryMessageTest)
#include "test_dictionary_message.moc"
