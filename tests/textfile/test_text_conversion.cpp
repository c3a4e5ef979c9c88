/*
 * Checks the way of text between bytes and strings: decoding a file by its mark, the given charset
 * or a guess at a Japanese one, evening out line breaks, and encoding again for saving. Around
 * this it tests the parts the guess is made of (traits of a text, ranking, detection), the place
 * reported for a character, and file names shown with escapes for bad bytes. Most cases are tables
 * whose rows fix one rule each, and neighbouring rows often differ in one input to show what
 * decides. The last case runs in a child process because it lowers a limit of the process.
 */
#include "child_process.h"

#include "textfile/charset.h"
#include "textfile/iconv_codec.h"
#include "textfile/messages.h"
#include "textfile/decode.h"
#include "textfile/encode.h"
#include "textfile/legacy_charset.h"
#include "textfile/line_breaks.h"

#include <QtTest>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

using namespace textfile;

namespace {

// Takes ints because a braced list of char would refuse 0xFF as narrowing where char is signed.
// Appending byte by byte also keeps NULs, at which a plain literal would end.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// The number of units is passed on, so a NUL among them does not end the string.
QString Units(std::initializer_list<char16_t> units) { return QString::fromUtf16(units.begin(), qsizetype(units.size())); }

}  // namespace

class TextConversionTest : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void decode_invalidUtf8AfterMark_data();
    void decode_invalidUtf8AfterMark();
    void decode_utf8WithoutMarkUnderShiftJis_isNotUtf8Text();
    void toCrLf_data();
    void toCrLf();
    void encode_data();
    void encode();
    void encode_refusesWhatTheCharsetCannotHold_data();
    void encode_refusesWhatTheCharsetCannotHold();
    void positionOf_countsEveryLineBreak_data();
    void positionOf_countsEveryLineBreak();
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

void TextConversionTest::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("text");
    const QByteArray utf8 = "UTF-8";
    QTest::newRow("utf-8 mark and text") << QByteArray("\xEF\xBB\xBF" "かな") << utf8 << QStringLiteral("かな");
    // The mark decides before the charset given, so the bytes are read as UTF-8 although Shift_JIS
    // was asked for.
    QTest::newRow("utf-8 mark under shift_jis") << QByteArray("\xEF\xBB\xBF" "かな") << QByteArray("Shift_JIS") << QStringLiteral("かな");
    QTest::newRow("utf-8 mark alone") << QByteArray("\xEF\xBB\xBF") << utf8 << QString();
    QTest::newRow("empty file") << QByteArray() << utf8 << QString();
    // Two of the three bytes are no mark, so both are text: ISO-8859-1 gives one letter for each
    // byte.
    QTest::newRow("shorter than a mark") << QByteArray("\xEF\xBB") << QByteArray("ISO-8859-1") << QStringLiteral("ï»");
    QTest::newRow("utf-8 without mark, utf-8 locale") << QByteArray("かな") << utf8 << QStringLiteral("かな");
    // The converter holds the last letter back for a point that may follow it.
    QTest::newRow("cp1255 locale, last letter") << QByteArray("\xF9\xEC\xE5\xED") << QByteArray("CP1255")
                                                << QStringLiteral("שלום");
    QTest::newRow("utf-16le mark") << Bytes({0xFF, 0xFE, 0x4B, 0x30, 0x41, 0x00}) << utf8 << QStringLiteral("かA");
    QTest::newRow("utf-16be mark") << Bytes({0xFE, 0xFF, 0x30, 0x4B, 0x00, 0x41}) << utf8 << QStringLiteral("かA");
    QTest::newRow("utf-16le mark alone") << Bytes({0xFF, 0xFE}) << utf8 << QString();
    // 41 00 makes A; the 42 left over has no second byte and is dropped without an error.
    QTest::newRow("utf-16le odd length drops last byte") << Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}) << utf8 << QStringLiteral("A");
    QTest::newRow("utf-16be odd length drops last byte") << Bytes({0xFE, 0xFF, 0x00, 0x41, 0x00}) << utf8 << QStringLiteral("A");
    // D800 and DC00 are kept although the A between them leaves both without a partner. Encoding
    // is stricter and refuses them.
    QTest::newRow("utf-16 unpaired surrogates pass") << Bytes({0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00, 0x00, 0xDC})
                                                     << utf8 << Units({0xD800, u'A', 0xDC00});
    QTest::newRow("utf-16 pair") << Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}) << utf8 << QStringLiteral("😀");
    // FF FE is taken as the UTF-16 mark, and the other six bytes become the units 0000, 0041 and
    // 0000.
    QTest::newRow("utf-32le is utf-16le with NULs") << Bytes({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00})
                                                    << utf8 << Units({0, u'A', 0});
    // Without a mark this is read as UTF-8: eight bytes give eight characters, with FE and FF
    // replaced and the NULs kept.
    QTest::newRow("utf-32be has no mark") << Bytes({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}) << utf8
                                          << Units({0, 0, 0xFFFD, 0xFFFD, 0, 0, 0, u'A'});
    // The length is given because the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL in the middle kept") << QByteArray("a\0b", 3) << utf8 << Units({u'a', 0, u'b'});
    QTest::newRow("utf-16 without mark is the locale's") << Bytes({0x41, 0x00, 0x42, 0x00}) << utf8 << Units({u'A', 0, u'B', 0});
    // The literal is split before a, which is a hex digit and would be read as part of the \x4A
    // escape.
    QTest::newRow("shift_jis") << QByteArray("\x82\xA0\x83\x4A" "a") << QByteArray("Shift_JIS") << QStringLiteral("あカa");
    QTest::newRow("euc-jp") << QByteArray("\xA4\xA2\xA5\xAB") << QByteArray("EUC-JP") << QStringLiteral("あカ");
    QTest::newRow("invalid in locale utf-8 is replaced") << QByteArray("a\xFF") << utf8 << QStringLiteral("a\uFFFD");
    // The same bytes, 81 60 and 5C, end the row for CP932 under UTF-8 below, where they become ～
    // and a backslash. A charset that was named is followed as the system defines it, while the
    // guess uses CP932.
    QTest::newRow("the system's shift_jis, not windows'") << QByteArray("\x81\x60\x5C") << QByteArray("SHIFT_JIS")
                                                         << QStringLiteral("〜¥");
    // A4 A2 is one letter; FF and the A4 cut off at the end are replaced one by one.
    QTest::newRow("invalid in locale euc-jp is replaced per byte") << QByteArray("\xA4\xA2\xFF\xA4") << QByteArray("EUC-JP")
                                                                  << QStringLiteral("あ\uFFFD\uFFFD");
    // Files from other systems: decoded in the one Japanese legacy charset they fit.
    QTest::newRow("cp932 under utf-8") << QByteArray("\x83\x56\x83\x74\x83\x67JIS\x81\x60\x5C") << utf8
                                       << QStringLiteral("シフトJIS～\\");
    // 82 cannot begin a UTF-8 character, so the text does not fit the charset given and the
    // Japanese ones are tried: 82 A0, 82 A2 and 82 A4 are あいう.
    QTest::newRow("short cp932 under utf-8") << QByteArray("\x82\xA0\x82\xA2\x82\xA4") << utf8 << QStringLiteral("あいう");
    QTest::newRow("cp932 under euc-jp") << QByteArray("\x82\xA0\x82\xA2") << QByteArray("EUC-JP") << QStringLiteral("あい");
    QTest::newRow("euc-jp under utf-8")
        << QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3"
                      "\xA4\xB3\xA4\xCE\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA4\xCF\xB8\xC5\xA4\xA4\xA5\xB7\xA5\xB9\xA5\xC6"
                      "\xA5\xE0\xA4\xC7\xBA\xEE\xA4\xEA\xA4\xDE\xA4\xB7\xA4\xBF\xA1\xA3\n")
        << utf8 << QStringLiteral("日本語のテキストです。このファイルは古いシステムで作りました。\n");
    // Also valid CP932 (as half-width katakana): the detector tells them apart.
    QTest::newRow("euc-jp that fits cp932 too")
        << QByteArray("\xA4\xD2\xA4\xE9\xA4\xAC\xA4\xCA\xA4\xD0\xA4\xAB\xA4\xEA\xA4\xCE\xA4\xD6\xA4\xF3\xA4\xB7"
                      "\xA4\xE7\xA4\xA6\xA4\xC7\xA4\xB9\xA1\xA3")
        << utf8 << QStringLiteral("ひらがなばかりのぶんしょうです。");
    // When the guess finds nothing, the charset given is used after all, and each of the three bad
    // bytes is replaced.
    QTest::newRow("fits no legacy charset either") << QByteArray("\x82\xA0\xFF") << utf8
                                                   << QStringLiteral("\uFFFD\uFFFD\uFFFD");
}

void TextConversionTest::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    QFETCH(QString, text);
    const Decoded decoded = DecodeText(bytes, charset);
    // This stays unset even for rows whose bytes end up as U+FFFD. The flag belongs to text that a
    // mark declares to be UTF-8, as the next case shows.
    QVERIFY(!decoded.invalidUtf8);
    QCOMPARE(decoded.text, text);
}

void TextConversionTest::decode_invalidUtf8AfterMark_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split after \xFF because c and d are hex digits and would be taken into the
    // escape.
    QTest::newRow("stray byte") << QByteArray("\xEF\xBB\xBF" "ab\xFF" "cd");
    // E3 begins a character of three bytes, and only two are there.
    QTest::newRow("sequence cut off at the end") << QByteArray("\xEF\xBB\xBF" "a\xE3\x81");
    // ED A0 80 would be U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("\xEF\xBB\xBF\xED\xA0\x80");
    // C0 AF spells / in two bytes where one is enough, which UTF-8 forbids.
    QTest::newRow("overlong slash") << QByteArray("\xEF\xBB\xBF\xC0\xAF");
}

void TextConversionTest::decode_invalidUtf8AfterMark() {
    QFETCH(QByteArray, bytes);
    // The charset given must make no difference: the mark has already settled that this is UTF-8,
    // so bad bytes are neither replaced nor tried in another charset.
    QVERIFY(DecodeText(bytes, "UTF-8").invalidUtf8);
    QVERIFY(DecodeText(bytes, "Shift_JIS").invalidUtf8);
}

void TextConversionTest::decode_utf8WithoutMarkUnderShiftJis_isNotUtf8Text() {
    // The six bytes E3 81 8B E3 81 AA also make three valid pairs in Shift_JIS: E3 81, 8B E3 and
    // 81 AA. Nothing fails, and the result is other text.
    const Decoded decoded = DecodeText(QByteArray("かな"), "Shift_JIS");
    QVERIFY(!decoded.invalidUtf8);
    QVERIFY(!decoded.text.isEmpty());
    QVERIFY(decoded.text != QStringLiteral("かな"));
}

void TextConversionTest::toCrLf_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no breaks") << "abc" << "abc";
    QTest::newRow("crlf stays") << "a\r\nb\r\n" << "a\r\nb\r\n";
    QTest::newRow("lf") << "a\nb\n" << "a\r\nb\r\n";
    QTest::newRow("cr") << "a\rb\r" << "a\r\nb\r\n";
    // A CR joins only with an LF that follows it. Here the LF comes first, so each is a break of
    // its own.
    QTest::newRow("lf cr is two") << "a\n\rb" << "a\r\n\r\nb";
    // The first CR stands alone and the second belongs to the LF.
    QTest::newRow("cr cr lf is two") << "a\r\r\nb" << "a\r\n\r\nb";
    // Read from the left this is LF, CR LF, CR: three breaks, not four and not two.
    QTest::newRow("mixed") << "\n\r\n\r" << "\r\n\r\n\r\n";
    QTest::newRow("NUL untouched") << QString(QStringLiteral("a%1\nb")).arg(QChar(0)) << QString(QStringLiteral("a%1\r\nb")).arg(QChar(0));
}

void TextConversionTest::toCrLf() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ToCrLf(in), out);
}

void TextConversionTest::encode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QByteArray>("body");
    const QByteArray bom("\xEF\xBB\xBF");
    // The mark depends on the charset and not on the text, so an empty UTF-8 file still gets its
    // three bytes.
    QTest::newRow("empty utf-8 has the mark") << "" << QByteArray("UTF-8") << bom << QByteArray();
    QTest::newRow("empty shift_jis is nothing") << "" << QByteArray("Shift_JIS") << QByteArray() << QByteArray();
    QTest::newRow("abc shift_jis") << "abc" << QByteArray("Shift_JIS") << QByteArray() << QByteArray("abc");
    QTest::newRow("two lines") << "a\r\nb" << QByteArray("Shift_JIS") << QByteArray() << QByteArray("a\r\nb");
    QTest::newRow("kana shift_jis") << "あカ" << QByteArray("Shift_JIS") << QByteArray() << QByteArray("\x82\xA0\x83\x4A");
    QTest::newRow("kana euc-jp") << "あカ" << QByteArray("EUC-JP") << QByteArray() << QByteArray("\xA4\xA2\xA5\xAB");
    // CP932 has this character at 81 60. The system's Shift_JIS holds the wave dash there and
    // refuses the tilde, as the table of refusals shows.
    QTest::newRow("fullwidth tilde cp932") << "～" << QByteArray("CP932") << QByteArray() << QByteArray("\x81\x60");
    // ESC $ B switches to kanji, $+ is か, and ESC ( B switches back. The last escape stands for no
    // character, so it comes out only when the converter is flushed at the end.
    QTest::newRow("iso-2022-jp ends in ascii") << "aか" << QByteArray("ISO-2022-JP") << QByteArray()
                                               << QByteArray("a\x1B$B$+\x1B(B");
    // The name is compared by meaning: utf8 gets the mark just as UTF-8 does.
    QTest::newRow("utf-8 by another name") << "か" << QByteArray("utf8") << bom << QByteArray("か");
    QTest::newRow("utf-8 with non-BMP and NUL") << QString(QStringLiteral("😀%1")).arg(QChar(0)) << QByteArray("UTF-8") << bom
                                                << QByteArray("\xF0\x9F\x98\x80\0", 5);
    // Encoding leaves line breaks alone; making them CR LF is the work of ToCrLf.
    QTest::newRow("lone line breaks kept") << "a\nb\r" << QByteArray("UTF-8") << bom << QByteArray("a\nb\r");
}

void TextConversionTest::encode() {
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, mark);
    QFETCH(QByteArray, body);
    const Encoded encoded = EncodeForSave(text, charset);
    QVERIFY(!encoded.unencodable);
    QCOMPARE(encoded.mark, mark);
    QCOMPARE(encoded.body, body);
}

void TextConversionTest::encode_refusesWhatTheCharsetCannotHold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    // The index counts UTF-16 units from the start of the text and points at the first unit of the
    // character.
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<uint>("codePoint");
    // Only Windows' CP932 has the fullwidth tilde; the system's Shift_JIS has the wave dash.
    QTest::newRow("fullwidth tilde in shift_jis") << "ab\r\n～" << QByteArray("SHIFT_JIS") << qsizetype(4) << 0xFF5Eu;
    // The pair D83D DE00 is reported as one code point, 1F600, at the index of its first half.
    QTest::newRow("emoji in euc-jp") << "か😀" << QByteArray("EUC-JP") << qsizetype(1) << 0x1F600u;
    // An unpaired surrogate is no character in any charset, so even UTF-8 refuses it; its own
    // value is reported as the code point.
    QTest::newRow("unpaired surrogate in utf-8") << Units({u'a', 0xDC00, u'b'}) << QByteArray("UTF-8") << qsizetype(1) << 0xDC00u;
    QTest::newRow("unpaired surrogate in euc-jp") << Units({u'a', 0xD800, u'b'}) << QByteArray("EUC-JP") << qsizetype(1) << 0xD800u;
    QTest::newRow("high surrogate at the end") << Units({u'a', 0xD800}) << QByteArray("EUC-JP") << qsizetype(1) << 0xD800u;
    // Encoding stops at the first character refused, so index 0 is reported and not 1.
    QTest::newRow("first of several") << "①①" << QByteArray("Shift_JIS") << qsizetype(0) << 0x2460u;
}

void TextConversionTest::encode_refusesWhatTheCharsetCannotHold() {
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(qsizetype, index);
    QFETCH(uint, codePoint);
    const Encoded encoded = EncodeForSave(text, charset);
    // Must come before the fields are read: a failed check returns here, so an empty optional is
    // never dereferenced.
    QVERIFY(encoded.unencodable);
    QCOMPARE(encoded.unencodable->index, index);
    QCOMPARE(uint(encoded.unencodable->codePoint), codePoint);
}

void TextConversionTest::positionOf_countsEveryLineBreak_data() {
    QTest::addColumn<QString>("text");  // the character looked for is the last
    QTest::addColumn<qint64>("line");
    QTest::addColumn<qint64>("column");
    // Lines and columns start at 1, and a surrogate pair is one column: c is 1, 😀 is 2 and x is 3.
    QTest::newRow("lf") << QStringLiteral("ab\nc😀x") << qint64(2) << qint64(3);
    QTest::newRow("cr lf") << QStringLiteral("ab\r\nc\r\nx") << qint64(3) << qint64(1);
    QTest::newRow("cr") << QString(QStringLiteral("a\r").repeated(100) + u'x') << qint64(101) << qint64(1);
    QTest::newRow("lf cr is two") << QStringLiteral("a\n\rbx") << qint64(3) << qint64(2);
}

void TextConversionTest::positionOf_countsEveryLineBreak() {
    QFETCH(QString, text);
    QFETCH(qint64, line);
    QFETCH(qint64, column);
    // The last unit is a whole character in each row, so size minus one is its index.
    const TextPosition position = PositionOf(text, text.size() - 1);
    QCOMPARE(position.line, line);
    QCOMPARE(position.column, column);
    // Remembers between calls that the last unit was a CR, so that an LF at the start of the next
    // piece is not counted as a second break. Start it as false for each text.
    bool afterCr = false;
    qint64 breaks = 0;
    // However the text is cut, a CR LF is one break.
    for (QChar c : text) breaks += CountLineBreaks(QStringView(&c, 1), afterCr);
    // The character looked for is no break itself, so all breaks lie before it, and lines count
    // from 1.
    QCOMPARE(breaks, line - 1);
}

void TextConversionTest::usableCharset_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("utf8");
    // This is how glibc names the plain ASCII of the C locale. It is replaced by UTF-8, as are an
    // unknown and an empty name, so the caller gets a charset it can work with.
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
    // The resulting name is not compared, just whether it means UTF-8. Real UTF-8 names and names
    // that fell back to it therefore look the same here.
    QCOMPARE(IsUtf8(UsableCharset(name)), utf8);
}

void TextConversionTest::readsAsJapanese_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("detected");
    QTest::addColumn<bool>("japanese");
    const QByteArray cp932 = "CP932";
    const QByteArray eucJp = "EUC-JP";
    QTest::newRow("kana") << QStringLiteral("はい") << eucJp << QByteArray() << true;
    // What the detector falls back on for a few bytes it cannot place.
    QTest::newRow("kana outweigh a single-byte guess") << QStringLiteral("テスト") << eucJp << QByteArray("WINDOWS-1252") << true;
    QTest::newRow("kanji alone") << QStringLiteral("漢字の読み方") << cp932 << QByteArray() << true;
    // Differs from the row before in the detector's guess: kanji alone do not stand up to a
    // single-byte charset, while kana do, as in the row for テスト.
    QTest::newRow("kanji alone, single-byte guess") << QStringLiteral("日本") << cp932 << QByteArray("WINDOWS-1252") << false;
    QTest::newRow("symbols alone") << QStringLiteral("～①") << cp932 << QByteArray() << true;
    QTest::newRow("half-width katakana words with kana") << QStringLiteral("ﾃｽﾄです") << cp932 << QByteArray() << true;
    // Half-width katakana count as Japanese beside ordinary kana, as in the row above, but kanji
    // do not vouch for them.
    QTest::newRow("half-width katakana with kanji only") << QStringLiteral("ﾃｽﾄ用") << cp932 << QByteArray() << false;
    QTest::newRow("half-width katakana alone") << QStringLiteral("ｱｲｳ") << cp932 << QByteArray() << false;
    // The same text as in the row above; here the detector's naming of the Japanese charset is
    // what tips it.
    QTest::newRow("half-width katakana, detector agrees") << QStringLiteral("ｱｲｳ") << cp932 << QByteArray("SHIFT_JIS") << true;
    // UTF-8 Japanese read in CP932.
    QTest::newRow("lone half-width katakana among kanji") << QStringLiteral("縺薙ｓ縺ｫ縺｡縺ｯ") << cp932 << QByteArray() << false;
    // Scattered half-width katakana are the trace of text in the wrong charset, so neither the
    // kana ゅ nor the detector's agreement can save this one.
    QTest::newRow("lone half-width katakana, even with kana and the detector")
        << QStringLiteral("縺ゅ≠縺ｫ") << cp932 << QByteArray("SHIFT_JIS") << false;
    QTest::newRow("C1 control") << QStringLiteral("Hello\u0093 world") << eucJp << QByteArray() << false;
    // A C1 control rules the text out even with kana beside it and the detector agreeing; so does
    // a NUL, in the next row, beside kana.
    QTest::newRow("C1 control beside kana") << QStringLiteral("あ\u0085") << eucJp << QByteArray("EUC-JP") << false;
    QTest::newRow("NUL") << QStringLiteral("あ") + QChar(0) << eucJp << QByteArray() << false;
    QTest::newRow("private use") << QStringLiteral("ﾀ bient\uE0F4t") << cp932 << QByteArray() << false;
    QTest::newRow("private use with kana") << QStringLiteral("あ\uE000") << cp932 << QByteArray() << false;
    // Private-use characters do occur in real CP932 files, so unlike C1 controls they are accepted
    // when the detector agrees.
    QTest::newRow("private use, detector agrees") << QStringLiteral("あ\uE000") << cp932 << QByteArray("SHIFT_JIS") << true;
    QTest::newRow("kanji, detector says chinese") << QStringLiteral("我今天去学校。") << eucJp << QByteArray("GB18030") << false;
    // Kana outweigh a single-byte guess but not one for another East Asian charset, nor one for
    // UTF-16.
    QTest::newRow("kana, detector says korean") << QStringLiteral("あいう") << eucJp << QByteArray("UHC") << false;
    QTest::newRow("kana, detector says utf-16") << QStringLiteral("あい") << eucJp << QByteArray("UTF-16") << false;
    // The detector's guess for CP932's ﾃｽﾄです, which is not valid UTF-8.
    QTest::newRow("kana outweigh a utf-8 guess") << QStringLiteral("ﾃｽﾄです") << cp932 << QByteArray("UTF-8") << true;
    QTest::newRow("kanji alone, utf-8 guess") << QStringLiteral("漢字") << cp932 << QByteArray("UTF-8") << false;
    // A guess of either Japanese charset supports the reading, although it is not the one being
    // judged.
    QTest::newRow("detector names the other japanese charset") << QStringLiteral("あ") << cp932 << QByteArray("EUC-JP") << true;
    QTest::newRow("ascii only") << QStringLiteral("plain text") << cp932 << QByteArray() << false;
    // Text without a Japanese character is refused even when the detector agrees, since ASCII
    // bytes say nothing about the charset.
    QTest::newRow("ascii only, detector agrees") << QStringLiteral("plain text") << cp932 << QByteArray("SHIFT_JIS") << false;
    // The kanji is a surrogate pair here, so traits have to be taken from code points and not from
    // single units.
    QTest::newRow("kanji outside the basic plane") << QStringLiteral("𠮷野") << eucJp << QByteArray() << true;
}

void TextConversionTest::readsAsJapanese() {
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, detected);
    QFETCH(bool, japanese);
    // The judgement sees the traits of the decoded text, the charset it was decoded in and the
    // detector's guess, not the bytes themselves.
    QCOMPARE(ReadsAsJapanese(TraitsOf(text), charset, detected), japanese);
}

void TextConversionTest::rankLegacyReadings_data() {
    QTest::addColumn<QStringList>("texts");  // as read in CP932, EUC-JP; empty: does not decode
    QTest::addColumn<QByteArray>("detected");
    QTest::addColumn<QList<QByteArray>>("ranked");
    using Charsets = QList<QByteArray>;
    QTest::newRow("none decodes") << QStringList{QString(), QString()} << QByteArray("SHIFT_JIS") << Charsets{};
    QTest::newRow("none reads as japanese") << QStringList{QStringLiteral("･ﾆ･ｹ"), QStringLiteral("\u0082")} << QByteArray()
                                            << Charsets{};
    // These are the same bytes read twice: A5 C6 A5 B9 A5 C8 is テスト in EUC-JP, while CP932 makes a
    // half-width character of each byte.
    QTest::newRow("only euc-jp reads as japanese") << QStringList{QStringLiteral("･ﾆ･ｹ･ﾈ"), QStringLiteral("テスト")}
                                                   << QByteArray("WINDOWS-1252") << Charsets{"EUC-JP"};
    // The CP932 reading has four kanji against two, yet EUC-JP comes first, because the detector's
    // word counts before the amount of Japanese.
    QTest::newRow("the detector's first") << QStringList{QStringLiteral("漢字漢字"), QStringLiteral("漢字")}
                                          << QByteArray("EUC-JP") << Charsets{"EUC-JP", "CP932"};
    QTest::newRow("shift_jis is cp932") << QStringList{QStringLiteral("漢字"), QStringLiteral("漢字漢字")}
                                        << QByteArray("SHIFT_JIS") << Charsets{"CP932", "EUC-JP"};
    // Without help from the detector the text with more Japanese wins: two kana and two kanji
    // against two kanji.
    QTest::newRow("then the more japanese") << QStringList{QStringLiteral("漢字"), QStringLiteral("かな漢字")} << QByteArray()
                                            << Charsets{"EUC-JP", "CP932"};
    // Both readings have two kanji and nobody breaks the tie, so CP932 goes first.
    QTest::newRow("then windows' first") << QStringList{QStringLiteral("漢字"), QStringLiteral("字漢")} << QByteArray()
                                         << Charsets{"CP932", "EUC-JP"};
}

void TextConversionTest::rankLegacyReadings() {
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, detected);
    QFETCH(QList<QByteArray>, ranked);
    // The order must match the texts of the rows, as the loop pairs them by index.
    const QList<QByteArray> charsets{"CP932", "EUC-JP"};
    QList<LegacyReading> readings;
    // An empty text stands for a charset in which the bytes do not decode. No reading is made for
    // it, so it cannot appear in the ranking.
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (!texts[i].isEmpty()) readings << LegacyReading{charsets[i], TraitsOf(texts[i])};
    QCOMPARE(RankLegacyReadings(readings, detected), ranked);
}

void TextConversionTest::japaneseLegacyCharsetOf_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset");  // empty: none
    QTest::newRow("cp932") << QByteArray("\x83\x65\x83\x58\x83\x67") << QByteArray("CP932");
    // The bytes are valid in CP932 too, as half-width katakana, so decoding alone does not settle
    // it; the ranking of the readings does.
    QTest::newRow("short euc-jp") << QByteArray("\xA5\xC6\xA5\xB9\xA5\xC8") << QByteArray("EUC-JP");
    // Each byte here is below 0x80, so it is the escapes, ESC $ B and ESC ( B, that give the
    // charset away.
    QTest::newRow("iso-2022-jp") << QByteArray("\x1B$B%F%9%H\x1B(B") << QByteArray("ISO-2022-JP");
    QTest::newRow("ascii") << QByteArray("plain text\n") << QByteArray();
    // An ESC is not enough by itself: [1m and [0m select no character set.
    QTest::newRow("escapes of a terminal") << QByteArray("\x1B[1mbold\x1B[0m") << QByteArray();
    QTest::newRow("latin-1") << QByteArray("\xC0 bient\xF4t") << QByteArray();
    // UTF-8 that starts inside a character: CP932 reads it as kanji and lone half-width
    // katakana.
    QTest::newRow("utf-8 from mid-character") << QStringLiteral("こんにちは、世界のみなさん").toUtf8().sliced(1) << QByteArray();
    // The last 83 is the first half of a pair. One cut character is enough to refuse the charset,
    // although テス before it is fine.
    QTest::newRow("cp932 cut in its last character") << QByteArray("\x83\x65\x83\x58\x83") << QByteArray();
}

void TextConversionTest::japaneseLegacyCharsetOf() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    // No result becomes an empty name, which is how the rows write it.
    QCOMPARE(JapaneseLegacyCharsetOf(bytes).value_or(QByteArray()), charset);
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
    // Both bytes of the cut character are escaped, and the b that broke it off is still read as
    // text.
    QTest::newRow("a cut sequence, then ASCII") << QByteArray("\xE3\x81" "b") << QByteArray("UTF-8")
                                                << QStringLiteral("\\xE3\\x81b");
    QTest::newRow("a cut sequence at the end") << QByteArray("か\xE3\x81") << QByteArray("UTF-8")
                                               << QStringLiteral("か\\xE3\\x81");
    QTest::newRow("latin-1 name under utf-8") << QByteArray("caf\xE9") << QByteArray("UTF-8") << QStringLiteral("caf\\xE9");
    // After FF is escaped, decoding begins again at A4 A4, which is い. Had it gone on out of step,
    // the pair would have been lost.
    QTest::newRow("euc-jp") << QByteArray("\xA4\xA2\xFF\xA4\xA4") << QByteArray("EUC-JP")
                            << QStringLiteral("あ\\xFFい");
    // 82 0A or any other pair would need a second byte; at the end of the name there is none, so
    // the lone 82 is escaped.
    QTest::newRow("shift_jis, lead byte at the end") << QByteArray("\x82\xA0\x82") << QByteArray("SHIFT_JIS")
                                                     << QStringLiteral("あ\\x82");
}

void TextConversionTest::decodedName() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, charset);
    QFETCH(QString, shown);
    QCOMPARE(textfile::messages::detail::DecodedName(name, charset), shown);
}

// A path of thousands of bad bytes, as a file argument may be: each byte is handed to the
// decoder a bounded number of times, not once for every shorter prefix tried.
void TextConversionTest::decodedName_longInvalidName_decodedInOnePass_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("charset");
    // 4000 bytes, none of them valid in either charset, so each one needs an escape and a fresh
    // start.
    const QByteArray bad(4000, '\xFF');
    QTest::newRow("bad bytes, utf-8") << bad << QByteArray("UTF-8");
    QTest::newRow("bad bytes, euc-jp") << bad << QByteArray("EUC-JP");
    QTest::newRow("bad bytes between valid ones, utf-8") << QByteArray("か\xFF").repeated(1000) << QByteArray("UTF-8");
    // 3900 valid bytes before the single bad one: the good part must not be decoded over and over
    // to find where it ends.
    QTest::newRow("valid, then one bad byte") << QByteArray("か").repeated(1300) + "\xFF" << QByteArray("UTF-8");
}

void TextConversionTest::decodedName_longInvalidName_decodedInOnePass() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, charset);
    // DecodedName adds up here how many bytes it handed to the decoder. The count does not depend
    // on the speed of the machine, as a time limit would.
    qint64 decoded = 0;
    const QString shown = textfile::messages::detail::DecodedName(name, charset, &decoded);
    // For 4000 bytes the bound is 16000. Trying each prefix in turn would take about 8 million.
    QVERIFY2(decoded <= 4 * name.size(), QByteArray::number(decoded).constData());
    // Each row ends in the byte FF, so this shows that the name was worked through to its end.
    QVERIFY(shown.endsWith(QStringLiteral("\\xFF")));
}

// Out of descriptors, glibc cannot load a converter's module and says EINVAL, as for a
// name it does not know; the failure is the system's, not the name's. In a child, so that
// the limit and the modules it loads stay there; a charset no other case here loads.
void TextConversionTest::converterOpen_withoutDescriptors_isTheSystemsFailure() {
    // Shows first, with descriptors to spare, that an unknown name gives false and no exception.
    // The child then checks that lack of descriptors is reported differently.
    QVERIFY(!textfile::IconvKnows("NO-SUCH-CHARSET"));
    // A failed check in the child would not reach this process's results, so the body returns a
    // number for each way to fail, and the parent compares that.
    const int status = test_support::RunInChild([] {
        // Every descriptor below the soft limit is taken: the next open fails with EMFILE.
        // The failures are looked at with the limit back up, as a sanitizer's own checks
        // may need a descriptor.
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        rlimit saved{};
        if (::getrlimit(RLIMIT_NOFILE, &saved) != 0) return 2;
        // open takes the lowest free number, and the soft limit is one above the highest allowed.
        // If 3 is free, a limit of 3 leaves 0 to 2, all in use. The hard limit is kept so that the
        // soft one can be raised again.
        const rlimit limit{rlim_t(lowestFree), saved.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
        // Both failures are kept and looked at later, once the old limit is back.
        std::exception_ptr knows, decoder;
        try {
            // The returned value does not matter: with no descriptor left the call has to throw
            // and must not answer that the name is unknown.
            textfile::IconvKnows("EUC-KR");
        } catch (...) {
            knows = std::current_exception();
        }
        // Opening a decoder must report the same failure as the question whether the charset is
        // known, so it has a try block of its own and runs whatever the first call did.
        try {
            textfile::IconvDecoder opened("EUC-KR");
        } catch (...) {
            decoder = std::current_exception();
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
        // Both must be a std::system_error with EMFILE. 4 means that nothing was thrown, 5 another
        // error number and 6 another type of exception.
        for (const std::exception_ptr& failure : {knows, decoder}) {
            if (!failure) return 4;
            try {
                std::rethrow_exception(failure);
            } catch (const std::system_error& e) {
                if (e.code().value() != EMFILE) return 5;
            } catch (...) {
                return 6;
            }
        }
        return 0;
    });
    // 0 means that both calls failed as they should; -1 would mean that the child did not exit
    // normally.
    QCOMPARE(status, 0);
}

QTEST_GUILESS_MAIN(TextConversionTest)
#include "test_text_conversion.moc"
