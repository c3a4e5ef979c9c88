/*
 * Checks how bytes of uncertain charset become text: which charset names are usable, when decoded
 * text counts as Japanese, which legacy charset fits a run of bytes, and how names with bad bytes
 * are shown. Qt Test calls a slot's _data partner first and then the slot once per row, so the
 * rows hold the expectations and the slot compares. The checks build up: EvidenceOf and
 * ReadsAsJapanese get ready-made strings, RankLegacyReadings gets several such readings,
 * DecodeJapaneseLegacy gets raw bytes. The last test has no rows and runs in a child process,
 * because it lowers a limit of the whole process.
 */
#include "child_process.h"

#include "charset/file_name.h"
#include "iconv_converters.h"
#include "legacy_charset.h"
#include "charset/locale_charset.h"

#include <QtTest>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

using namespace charset;

// Slots are found by name at run time, so a table takes effect only if it is named after its test
// with _data added. Columns are looked up by name and exact type in the same way: a mismatch in
// QFETCH stops the test when it runs, not when it is compiled.
class TextConversionTest : public QObject {
    Q_OBJECT

private slots:
    void usableCharset_data();
    void usableCharset();
    void readsAsJapanese_data();
    void readsAsJapanese();
    void rankLegacyReadings_data();
    void rankLegacyReadings();
    void japaneseLegacyCharsetOf_data();
    void japaneseLegacyCharsetOf();
    void decodedName_data();
    void decodedName();
    void decodedName_longInvalidName_decodedInOnePass_data();
    void decodedName_longInvalidName_decodedInOnePass();
    void converterOpen_withoutDescriptors_isTheSystemsFailure();
};

void TextConversionTest::usableCharset_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("utf8");
    // The name glibc gives for plain ASCII in the C locale. UTF-8 is expected in its place, which
    // costs nothing, as ASCII bytes mean the same in both.
    QTest::newRow("C locale") << QByteArray("ANSI_X3.4-1968") << true;
    QTest::newRow("unknown") << QByteArray("NO-SUCH-CHARSET") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("utf-8") << QByteArray("UTF-8") << true;
    QTest::newRow("shift_jis") << QByteArray("SHIFT_JIS") << false;
    QTest::newRow("euc-jp") << QByteArray("EUC-JP") << false;
    QTest::newRow("utf8, lower case") << QByteArray("utf8") << true;
    QTest::newRow("iso-10646/utf8/") << QByteArray("ISO-10646/UTF8/") << true;
    // Substitutes or drops characters: not a charset here.
    QTest::newRow("with //TRANSLIT") << QByteArray("EUC-JP//TRANSLIT") << true;
}

void TextConversionTest::usableCharset() {
    QFETCH(QByteArray, name);
    QFETCH(bool, utf8);
    // Only whether the result is UTF-8 is compared. False therefore means that a legacy charset
    // was kept, and true covers both a UTF-8 name and a name that fell back to UTF-8.
    QCOMPARE(IsUtf8(UsableCharset(name)), utf8);
}

void TextConversionTest::readsAsJapanese_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    // The detector's guess, in its own naming; empty stands for no guess.
    QTest::addColumn<QByteArray>("detected");
    QTest::addColumn<bool>("japanese");
    const QByteArray cp932 = "CP932";
    const QByteArray eucJp = "EUC-JP";
    QTest::newRow("kana") << QStringLiteral("はい") << eucJp << QByteArray() << true;
    // What the detector falls back on for a few bytes it cannot place.
    QTest::newRow("kana outweigh a single-byte guess") << QStringLiteral("テスト") << eucJp << QByteArray("WINDOWS-1252") << true;
    QTest::newRow("kanji alone") << QStringLiteral("漢字の読み方") << cp932 << QByteArray() << true;
    // Kanji alone: in EUC-JP, Korean and Chinese text reads so too; CP932's lead bytes are
    // no other charset's letters.
    QTest::newRow("kanji alone, single-byte guess") << QStringLiteral("日本") << cp932 << QByteArray("WINDOWS-1252") << true;
    QTest::newRow("kanji alone in euc-jp, single-byte guess") << QStringLiteral("日本") << eucJp << QByteArray("WINDOWS-1252")
                                                              << false;
    QTest::newRow("symbols alone") << QStringLiteral("～①") << cp932 << QByteArray() << true;
    // In CP932 the single bytes A1 to DF are half-width katakana, so bytes of other charsets
    // easily turn into them. Ordinary kana beside them settle the matter here; in the next rows
    // kanji do not, and on their own they need a detector that names a Japanese charset.
    QTest::newRow("half-width katakana words with kana") << QStringLiteral("ﾃｽﾄです") << cp932 << QByteArray() << true;
    QTest::newRow("half-width katakana with kanji only") << QStringLiteral("ﾃｽﾄ用") << cp932 << QByteArray() << false;
    QTest::newRow("half-width katakana alone") << QStringLiteral("ｱｲｳ") << cp932 << QByteArray() << false;
    QTest::newRow("half-width katakana, detector agrees") << QStringLiteral("ｱｲｳ") << cp932 << QByteArray("SHIFT_JIS") << true;
    // UTF-8 Japanese read in CP932.
    QTest::newRow("lone half-width katakana among kanji") << QStringLiteral("縺薙ｓ縺ｫ縺｡縺ｯ") << cp932 << QByteArray() << false;
    // UTF-8 ああに is E3 81 82 E3 81 82 E3 81 AB, which CP932 pairs as E381 縺, 82E3 ゅ, 8182 ≠, E381
    // 縺, AB ｫ. A real kana thus turns up by accident, and neither it nor the detector may outweigh
    // the lone ｫ.
    QTest::newRow("lone half-width katakana, even with kana and the detector")
        << QStringLiteral("縺ゅ≠縺ｫ") << cp932 << QByteArray("SHIFT_JIS") << false;
    // Byte 93 is a curly quotation mark in Windows-1252, so a C1 control suggests text of another
    // charset. In the next row even a kana and the detector's agreement together do not make up
    // for one.
    QTest::newRow("C1 control") << QStringLiteral("Hello\u0093 world") << eucJp << QByteArray() << false;
    QTest::newRow("C1 control beside kana") << QStringLiteral("あ\u0085") << eucJp << QByteArray("EUC-JP") << false;
    QTest::newRow("NUL") << QStringLiteral("あ") + QChar(0) << eucJp << QByteArray() << false;
    // CP932 maps lead bytes F0 to F9 to the private use area, so accented Latin letters can land
    // there. Kana do not excuse such a character, but a detector that says SHIFT_JIS does, unlike
    // with a control character.
    QTest::newRow("private use") << QStringLiteral("ﾀ bient\uE0F4t") << cp932 << QByteArray() << false;
    QTest::newRow("private use with kana") << QStringLiteral("あ\uE000") << cp932 << QByteArray() << false;
    QTest::newRow("private use, detector agrees") << QStringLiteral("あ\uE000") << cp932 << QByteArray("SHIFT_JIS") << true;
    QTest::newRow("kanji, detector says chinese") << QStringLiteral("我今天去学校。") << eucJp << QByteArray("GB18030") << false;
    // Korean and Chinese charsets contain kana too, so a guess of one of them defeats kana,
    // whereas a single-byte guess such as WINDOWS-1252 does not.
    QTest::newRow("kana, detector says korean") << QStringLiteral("あいう") << eucJp << QByteArray("UHC") << false;
    QTest::newRow("kana, detector says utf-16") << QStringLiteral("あい") << eucJp << QByteArray("UTF-16") << false;
    // The detector's guess for CP932's ﾃｽﾄです, which is not valid UTF-8.
    QTest::newRow("kana outweigh a utf-8 guess") << QStringLiteral("ﾃｽﾄです") << cp932 << QByteArray("UTF-8") << true;
    QTest::newRow("kanji alone, utf-8 guess") << QStringLiteral("漢字") << eucJp << QByteArray("UTF-8") << false;
    // The guess need not match the charset of the reading: EUC-JP does not count against CP932
    // here. Choosing between the two is left to RankLegacyReadings.
    QTest::newRow("detector names the other japanese charset") << QStringLiteral("あ") << cp932 << QByteArray("EUC-JP") << true;
    QTest::newRow("ascii only") << QStringLiteral("plain text") << cp932 << QByteArray() << false;
    // ASCII letters decode alike in CP932 and EUC-JP, so such text holds no evidence for the
    // detector to support.
    QTest::newRow("ascii only, detector agrees") << QStringLiteral("plain text") << cp932 << QByteArray("SHIFT_JIS") << false;
    // 𠮷 takes two UTF-16 units. The text has to be weighed by code point, or the character would
    // look like two stray surrogates.
    QTest::newRow("kanji outside the basic plane") << QStringLiteral("𠮷野家です") << eucJp << QByteArray() << true;
    QTest::newRow("kanji alone in euc-jp, no guess") << QStringLiteral("東京都") << eucJp << QByteArray() << false;
    // The same 東京都 is refused in EUC-JP one row up. This charset is entered through escape
    // sequences, so a chance match is far less likely and kanji alone are enough.
    QTest::newRow("kanji alone in iso-2022-jp") << QStringLiteral("東京都") << QByteArray("ISO-2022-JP") << QByteArray()
                                                << true;
    // Evidence weighed, not the mere presence of a kana or of a half-width katakana.
    QTest::newRow("one lone half-width katakana among much Japanese")
        << QStringLiteral("日本語のテキストです。").repeated(5) + QStringLiteral("ｱ") + QStringLiteral("続きの文です。").repeated(5)
        << cp932 << QByteArray() << true;
    // Small kana are judged by their neighbours. っ doubles the consonant of the kana after it and
    // ゃ alters the kana before it, so 蔑喚ゥっ僉 and 東ゃ京 are not Japanese spelling, while 言った is.
    QTest::newRow("small tsu before a kanji") << QStringLiteral("蔑喚ゥっ僉") << eucJp << QByteArray("TIS-620") << false;
    QTest::newRow("small tsu after a kanji") << QStringLiteral("言った") << eucJp << QByteArray() << true;
    QTest::newRow("small kana after a kanji") << QStringLiteral("東ゃ京") << eucJp << QByteArray() << false;
    // Four rare characters against the one common 京 are too many, although 日本 without kana passes
    // in the same charset.
    QTest::newRow("rare kanji outnumber the common") << QStringLiteral("鰈鰉鯲鱇京") << cp932 << QByteArray() << false;
    // Only CP932 has NEC's and IBM's characters: Japanese whatever the detector guessed.
    QTest::newRow("windows-only symbols and kanji, single-byte guess") << QStringLiteral("㈱髙橋商事") << cp932
                                                                       << QByteArray("WINDOWS-1252") << true;
    // Thirty kana against three foreign letters: a small share of another script does not overturn
    // the result.
    QTest::newRow("letters of another script") << QStringLiteral("あいうえおかきくけこ").repeated(3) + QStringLiteral("αβé")
                                               << eucJp << QByteArray() << true;
}

void TextConversionTest::readsAsJapanese() {
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, detected);
    QFETCH(bool, japanese);
    // The evidence is drawn from the text alone; charset and guess come in afterwards. That is how
    // the same 日本 can be accepted as CP932 and refused as EUC-JP.
    QCOMPARE(ReadsAsJapanese(EvidenceOf(text), charset, detected), japanese);
}

void TextConversionTest::rankLegacyReadings_data() {
    QTest::addColumn<QStringList>("texts");  // as read in CP932, EUC-JP; empty: does not decode
    QTest::addColumn<QByteArray>("detected");
    QTest::addColumn<QList<QByteArray>>("ranked");
    using Charsets = QList<QByteArray>;
    QTest::newRow("none decodes") << QStringList{QString(), QString()} << QByteArray("SHIFT_JIS") << Charsets{};
    QTest::newRow("none reads as japanese") << QStringList{QStringLiteral("･ﾆ･ｹ"), QStringLiteral("\u0082")} << QByteArray()
                                            << Charsets{};
    // The bytes A5 C6 A5 B9 A5 C8 are テスト in EUC-JP and, taken one at a time, ･ﾆ･ｹ･ﾈ in CP932.
    // Both decode, so validity cannot decide; the CP932 reading is left out because it does not
    // read as Japanese.
    QTest::newRow("only euc-jp reads as japanese") << QStringList{QStringLiteral("･ﾆ･ｹ･ﾈ"), QStringLiteral("テスト")}
                                                   << QByteArray("WINDOWS-1252") << Charsets{"EUC-JP"};
    // The guess outranks the amount of evidence: CP932 has four kanji to two, and EUC-JP still
    // leads. The other reading stays in the list as second choice.
    QTest::newRow("the detector's first") << QStringList{QStringLiteral("漢字漢字"), QStringLiteral("漢字")}
                                          << QByteArray("EUC-JP") << Charsets{"EUC-JP", "CP932"};
    // The detector says SHIFT_JIS where the readings say CP932. Without matching the two names,
    // nothing would put CP932 ahead of the longer EUC-JP reading.
    QTest::newRow("shift_jis is cp932") << QStringList{QStringLiteral("漢字です"), QStringLiteral("漢字漢字です")}
                                        << QByteArray("SHIFT_JIS") << Charsets{"CP932", "EUC-JP"};
    QTest::newRow("then the more japanese") << QStringList{QStringLiteral("漢字"), QStringLiteral("かな漢字")} << QByteArray()
                                            << Charsets{"EUC-JP", "CP932"};
    // Both sides hold two kanji and two kana, so neither guess nor evidence separates them and
    // CP932 goes first.
    QTest::newRow("then windows' first") << QStringList{QStringLiteral("漢字です"), QStringLiteral("字漢です")} << QByteArray()
                                         << Charsets{"CP932", "EUC-JP"};
}

void TextConversionTest::rankLegacyReadings() {
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, detected);
    QFETCH(QList<QByteArray>, ranked);
    // In the same order as the texts of a row, since one index serves both: the text at 1 is the
    // EUC-JP reading. A charset that does not decode adds no reading, so the list may have fewer
    // than two entries.
    const QList<QByteArray> charsets{"CP932", "EUC-JP"};
    QList<LegacyReading> readings;
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (!texts[i].isEmpty()) readings << LegacyReading{charsets[i], EvidenceOf(texts[i])};
    QCOMPARE(RankLegacyReadings(readings, detected), ranked);
}

void TextConversionTest::japaneseLegacyCharsetOf_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset");  // empty: none
    // テスト as the pairs 8365, 8358 and 8367. Six bytes are enough for an answer.
    QTest::newRow("cp932") << QByteArray("\x83\x65\x83\x58\x83\x67") << QByteArray("CP932");
    QTest::newRow("short euc-jp") << QByteArray("\xA5\xC6\xA5\xB9\xA5\xC8") << QByteArray("EUC-JP");
    // ESC $ B switches to two-byte characters and ESC ( B back to ASCII. Between them %F%9%H is
    // テスト again: the EUC-JP bytes of the row above with the high bit cleared. All bytes are below
    // 80, so this must be told from ASCII by its escapes.
    QTest::newRow("iso-2022-jp") << QByteArray("\x1B$B%F%9%H\x1B(B") << QByteArray("ISO-2022-JP");
    QTest::newRow("ascii") << QByteArray("plain text\n") << QByteArray();
    QTest::newRow("escapes of a terminal") << QByteArray("\x1B[1mbold\x1B[0m") << QByteArray();
    // CP932 can decode this: C0 is ﾀ, and F4 with the t after it is a private use character. The
    // text is refused for how it reads, not for being invalid.
    QTest::newRow("latin-1") << QByteArray("\xC0 bient\xF4t") << QByteArray();
    // UTF-8 that starts inside a character: CP932 reads it as kanji and lone half-width
    // katakana.
    QTest::newRow("utf-8 from mid-character") << QStringLiteral("こんにちは、世界のみなさん").toUtf8().sliced(1) << QByteArray();
    // テス decodes, but the lone lead byte 83 at the end is enough to refuse the whole when
    // Keep::Nothing is passed.
    QTest::newRow("cp932 cut in its last character") << QByteArray("\x83\x65\x83\x58\x83") << QByteArray();
}

void TextConversionTest::japaneseLegacyCharsetOf() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    const std::optional<LegacyText> legacy = DecodeJapaneseLegacy(bytes, Keep::Nothing);
    QCOMPARE(legacy ? legacy->charset : QByteArray(), charset);
}

// Bytes that are not valid in the charset are escaped one at a time; what follows each is
// decoded again from a fresh start.
void TextConversionTest::decodedName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("shown");
    QTest::newRow("valid") << QByteArray("日本語.txt") << QByteArray("UTF-8") << QStringLiteral("日本語.txt");
    QTest::newRow("empty") << QByteArray() << QByteArray("UTF-8") << QString();
    QTest::newRow("a bad byte between") << QByteArray("a\xFF" "か") << QByteArray("UTF-8") << QStringLiteral("a\\xFFか");
    // The literal is split because b is a hexadecimal digit and would be taken into the escape
    // \x81. E3 81 is the start of a three-byte character; both bytes are escaped and the b after
    // them survives.
    QTest::newRow("a cut sequence, then ASCII") << QByteArray("\xE3\x81" "b") << QByteArray("UTF-8")
                                                << QStringLiteral("\\xE3\\x81b");
    QTest::newRow("a cut sequence at the end") << QByteArray("か\xE3\x81") << QByteArray("UTF-8")
                                               << QStringLiteral("か\\xE3\\x81");
    QTest::newRow("latin-1 name under utf-8") << QByteArray("caf\xE9") << QByteArray("UTF-8") << QStringLiteral("caf\\xE9");
    // After FF the decoder has to resume exactly at A4 A4, which is い. Skipping one byte too many
    // would break up that pair and whatever follows it.
    QTest::newRow("euc-jp") << QByteArray("\xA4\xA2\xFF\xA4\xA4") << QByteArray("EUC-JP")
                            << QStringLiteral("あ\\xFFい");
    QTest::newRow("shift_jis, lead byte at the end") << QByteArray("\x82\xA0\x82") << QByteArray("SHIFT_JIS")
                                                     << QStringLiteral("あ\\x82");
}

void TextConversionTest::decodedName() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, charset);
    QFETCH(QString, shown);
    QCOMPARE(charset::DecodedNameIn(name, charset), shown);
}

// A path of thousands of bad bytes, as a file argument may be: each byte is handed to the
// decoder a bounded number of times, not once for every shorter prefix tried.
void TextConversionTest::decodedName_longInvalidName_decodedInOnePass_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("charset");
    // For 4000 bad bytes the test allows 16,000 bytes of decoding; trying every shorter prefix
    // again would take about eight million.
    const QByteArray bad(4000, '\xFF');
    QTest::newRow("bad bytes, utf-8") << bad << QByteArray("UTF-8");
    QTest::newRow("bad bytes, euc-jp") << bad << QByteArray("EUC-JP");
    QTest::newRow("bad bytes between valid ones, utf-8") << QByteArray("か\xFF").repeated(1000) << QByteArray("UTF-8");
    QTest::newRow("valid, then one bad byte") << QByteArray("か").repeated(1300) + "\xFF" << QByteArray("UTF-8");
}

void TextConversionTest::decodedName_longInvalidName_decodedInOnePass() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, charset);
    // Filled in by DecodedNameIn with the number of bytes it gave to the decoder. Counting work
    // instead of measuring time keeps the result independent of the machine's speed.
    qint64 decoded = 0;
    const QString shown = charset::DecodedNameIn(name, charset, &decoded);
    QVERIFY2(decoded <= 4 * name.size(), QByteArray::number(decoded).constData());
    // Each name in the table ends in FF, so this shows that the decoder reached the end and did
    // not stop early to stay within the bound.
    QVERIFY(shown.endsWith(QStringLiteral("\\xFF")));
}

// Out of descriptors, glibc cannot load a converter's module and says EINVAL, as for a
// name it does not know; the failure is the system's, not the name's. In a child, so that
// the limit and the modules it loads stay there; a charset no other case here loads.
void TextConversionTest::converterOpen_withoutDescriptors_isTheSystemsFailure() {
    // With descriptors to spare, an unknown name is answered with false and no exception. That is
    // the answer EUC-KR must not get below.
    QVERIFY(!charset::IconvKnows("NO-SUCH-CHARSET"));
    const int status = test_support::RunInChild([] {
        // Every descriptor below the soft limit is taken: the next open fails with EMFILE.
        // The failures are looked at with the limit back up, as a sanitizer's own checks
        // may need a descriptor.
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        rlimit saved{};
        if (::getrlimit(RLIMIT_NOFILE, &saved) != 0) return 2;
        // open returns the lowest free number, and the limit is one above the highest number
        // allowed: if 3 is free, a limit of 3 leaves 0 to 2, all in use. The hard limit is passed
        // on unchanged, because an unprivileged process could not raise it again.
        const rlimit limit{rlim_t(lowestFree), saved.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
        std::exception_ptr knows, decoder;
        try {
            // The result is ignored, since any normal return is wrong here: it leaves the pointer
            // null, which is reported as 4.
            charset::IconvKnows("EUC-KR");
        } catch (...) {
            knows = std::current_exception();
        }
        try {
            charset::IconvDecoder opened("EUC-KR");
        } catch (...) {
            decoder = std::current_exception();
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
        // The exit status tells which step went wrong: 2 and 3 the limit calls, 4 no exception, 5
        // another error number, 6 another type of exception.
        for (const std::exception_ptr& failure : {knows, decoder}) {
            if (!failure) return 4;
            try {
                std::rethrow_exception(failure);
            } catch (const std::system_error& e) {
                // iconv_open itself reports EINVAL here, so EMFILE shows that the shortage was
                // recognised behind it.
                if (e.code().value() != EMFILE) return 5;
            } catch (...) {
                return 6;
            }
        }
        return 0;
    });
    QCOMPARE(status, 0);
}

// Runs without a GUI, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TextConversionTest)
#include "test_text_conversion.moc"
