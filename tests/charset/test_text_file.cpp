/*
 * Checks the rules for loading and saving text files. ReadTextFile gets raw bytes and the locale's
 * charset: a byte order mark decides first, then valid UTF-8, and after that the locale's charset
 * or a Japanese legacy charset that fits. Bad bytes are replaced and flagged, except after a UTF-8
 * mark, where they make the reading fail. In the other direction SaveFormatFor turns a charset
 * name into a format and EncodeForSave yields mark and body separately, or a failure with the
 * position of the first character that does not fit.
 */
#include "charset/text_file.h"

#include <QtTest>

using namespace charset;

namespace {

// Takes int because values such as 0xFF do not fit a signed char and would not compile in a list
// of char; the cast keeps the low eight bits. Appending one by one also keeps zero bytes, at which
// a plain string literal would end.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// Builds text that a literal cannot express well, such as unpaired surrogates and NULs; the
// explicit size keeps the zeros. A list must not start with 0xFEFF, which fromUtf16 would take for
// a byte order mark.
QString Units(std::initializer_list<char16_t> units) { return QString::fromUtf16(units.begin(), qsizetype(units.size())); }

}  // namespace

class TextFilePolicyTest : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void decode_invalidUtf8AfterMark_data();
    void decode_invalidUtf8AfterMark();
    void decode_utf8UnderALegacyLocale_data();
    void decode_utf8UnderALegacyLocale();
    void sameCharset_data();
    void sameCharset();
    void encode_data();
    void encode();
    void encode_refusesWhatTheCharsetCannotHold_data();
    void encode_refusesWhatTheCharsetCannotHold();
};

void TextFilePolicyTest::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The locale's charset, which is what the file is offered as, not necessarily what it turns
    // out to be.
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("text");
    const QByteArray utf8 = "UTF-8";
    QTest::newRow("utf-8 mark and text") << QByteArray("\xEF\xBB\xBF" "かな") << utf8 << QStringLiteral("かな");
    QTest::newRow("utf-8 mark under shift_jis") << QByteArray("\xEF\xBB\xBF" "かな") << QByteArray("Shift_JIS") << QStringLiteral("かな");
    QTest::newRow("utf-8 mark alone") << QByteArray("\xEF\xBB\xBF") << utf8 << QString();
    QTest::newRow("empty file") << QByteArray() << utf8 << QString();
    // EF BB is two of the mark's three bytes, so there is no mark and the locale reads each byte
    // as a letter.
    QTest::newRow("shorter than a mark") << QByteArray("\xEF\xBB") << QByteArray("ISO-8859-1") << QStringLiteral("ï»");
    QTest::newRow("utf-8 without mark, utf-8 locale") << QByteArray("かな") << utf8 << QStringLiteral("かな");
    // The converter holds the last letter back for a point that may follow it.
    QTest::newRow("cp1255 locale, last letter") << QByteArray("\xF9\xEC\xE5\xED") << QByteArray("CP1255")
                                                << QStringLiteral("שלום");
    QTest::newRow("utf-16le mark") << Bytes({0xFF, 0xFE, 0x4B, 0x30, 0x41, 0x00}) << utf8 << QStringLiteral("かA");
    QTest::newRow("utf-16be mark") << Bytes({0xFE, 0xFF, 0x30, 0x4B, 0x00, 0x41}) << utf8 << QStringLiteral("かA");
    QTest::newRow("utf-16le mark alone") << Bytes({0xFF, 0xFE}) << utf8 << QString();
    // 41 00 is A, and 42 is half a unit. It is dropped without a failure and without a replacement
    // character.
    QTest::newRow("utf-16le odd length drops last byte") << Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}) << utf8 << QStringLiteral("A");
    QTest::newRow("utf-16be odd length drops last byte") << Bytes({0xFE, 0xFF, 0x00, 0x41, 0x00}) << utf8 << QStringLiteral("A");
    // Little-endian 00 D8 is D800 and 00 DC is DC00, with A between them, so they form no pair.
    // They are passed on unchanged, though such text cannot be saved as UTF-8 later.
    QTest::newRow("utf-16 unpaired surrogates pass") << Bytes({0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00, 0x00, 0xDC})
                                                     << utf8 << Units({0xD800, u'A', 0xDC00});
    // D83D and DE00 combine to 10000 + 3D × 400 + 200 = 1F600, all in hexadecimal.
    QTest::newRow("utf-16 pair") << Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}) << utf8 << QStringLiteral("😀");
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE one, which wins. The six bytes left
    // over are the units 0, A and 0.
    QTest::newRow("utf-32le is utf-16le with NULs") << Bytes({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00})
                                                    << utf8 << Units({0, u'A', 0});
    // Without a mark this is read as UTF-8. The zeros and the 41 are valid, FE and FF never are,
    // so eight bytes give eight units, two of them replacements.
    QTest::newRow("utf-32be has no mark") << Bytes({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}) << utf8
                                          << Units({0, 0, 0xFFFD, 0xFFFD, 0, 0, 0, u'A'});
    // The size is given because the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL in the middle kept") << QByteArray("a\0b", 3) << utf8 << Units({u'a', 0, u'b'});
    // ASCII and NUL are valid UTF-8, so nothing here hints at UTF-16 and the zeros stay in the
    // text.
    QTest::newRow("utf-16 without mark is the locale's") << Bytes({0x41, 0x00, 0x42, 0x00}) << utf8 << Units({u'A', 0, u'B', 0});
    QTest::newRow("shift_jis") << QByteArray("\x82\xA0\x83\x4A" "a") << QByteArray("Shift_JIS") << QStringLiteral("あカa");
    QTest::newRow("euc-jp") << QByteArray("\xA4\xA2\xA5\xAB") << QByteArray("EUC-JP") << QStringLiteral("あカ");
    // Without a mark a bad byte is replaced and the file still opens; the same byte after a UTF-8
    // mark is a failure.
    QTest::newRow("invalid in locale utf-8 is replaced") << QByteArray("a\xFF") << utf8 << QStringLiteral("a\uFFFD");
    // Bytes 81 60 and 5C are where the two charsets part: SHIFT_JIS gives the wave dash and the
    // yen sign, CP932 the fullwidth tilde and the backslash, as a row below expects.
    QTest::newRow("the system's shift_jis, not windows'") << QByteArray("\x81\x60\x5C") << QByteArray("SHIFT_JIS")
                                                         << QStringLiteral("〜¥");
    // A4 A2 is あ, FF is no lead byte, and the last A4 lacks its second byte. The two bad bytes are
    // replaced separately.
    QTest::newRow("invalid in locale euc-jp is replaced per byte") << QByteArray("\xA4\xA2\xFF\xA4") << QByteArray("EUC-JP")
                                                                  << QStringLiteral("あ\uFFFD\uFFFD");
    // Files from other systems: decoded in the one Japanese legacy charset they fit.
    QTest::newRow("cp932 under utf-8") << QByteArray("\x83\x56\x83\x74\x83\x67JIS\x81\x60\x5C") << utf8
                                       << QStringLiteral("シフトJIS～\\");
    QTest::newRow("short cp932 under utf-8") << QByteArray("\x82\xA0\x82\xA2\x82\xA4") << utf8 << QStringLiteral("あいう");
    // The locale is Japanese as well, but 82 is no lead byte in EUC-JP, so the file is taken for
    // CP932 instead of being filled with replacements.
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
    // CP932 would read 82 A0 as あ but cannot hold FF. One such byte rules the charset out for the
    // whole file, and the locale's UTF-8 then replaces all three bytes.
    QTest::newRow("fits no legacy charset either") << QByteArray("\x82\xA0\xFF") << utf8
                                                   << QStringLiteral("\uFFFD\uFFFD\uFFFD");
}

void TextFilePolicyTest::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    QFETCH(QString, text);
    const FileReading reading = ReadTextFile(bytes, charset);
    // Checked for every row, including those with replaced or dropped bytes: damage of that kind
    // is not a failure.
    QVERIFY(!reading.failure);
    QCOMPARE(reading.text, text);
}

void TextFilePolicyTest::decode_invalidUtf8AfterMark_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Split because a and c are hexadecimal digits and would be taken into the escapes before
    // them.
    QTest::newRow("stray byte") << QByteArray("\xEF\xBB\xBF" "ab\xFF" "cd");
    QTest::newRow("sequence cut off at the end") << QByteArray("\xEF\xBB\xBF" "a\xE3\x81");
    // ED A0 80 has the form of a three-byte character, but works out to D800, a surrogate, which
    // UTF-8 must not contain.
    QTest::newRow("encoded surrogate") << QByteArray("\xEF\xBB\xBF\xED\xA0\x80");
    // C0 AF works out to 2F, the slash, in two bytes where one is enough. UTF-8 allows only the
    // shortest form.
    QTest::newRow("overlong slash") << QByteArray("\xEF\xBB\xBF\xC0\xAF");
}

void TextFilePolicyTest::decode_invalidUtf8AfterMark() {
    QFETCH(QByteArray, bytes);
    // The mark has settled the charset, so the locale must make no difference: under Shift_JIS the
    // failure still names UTF-8, and no other charset is tried.
    for (const QByteArray& locale : {QByteArray("UTF-8"), QByteArray("Shift_JIS")}) {
        const FileReading reading = ReadTextFile(bytes, locale);
        QVERIFY(reading.failure);
        QCOMPARE(reading.failure->cause, Cause::InvalidAfterMark);
        QCOMPARE(reading.failure->details.charset, QByteArray("UTF-8"));
    }
}

void TextFilePolicyTest::decode_utf8UnderALegacyLocale_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("text");
    const QString japanese = QStringLiteral("こんにちは、世界。ラーメン\n");
    QTest::newRow("euc-jp") << QByteArray("EUC-JP") << japanese;
    QTest::newRow("shift_jis") << QByteArray("SHIFT_JIS") << japanese;
    QTest::newRow("cp932") << QByteArray("CP932") << japanese;
    QTest::newRow("gb18030") << QByteArray("GB18030") << japanese;
    // In ISO-8859-1 every byte is a character, so the locale's charset would accept this file too.
    // UTF-8 therefore has to be tried first.
    QTest::newRow("latin-1") << QByteArray("ISO-8859-1") << QStringLiteral("À bientôt, Hélène\n");
    QTest::newRow("koi8-r") << QByteArray("KOI8-R") << QStringLiteral("Привет, мир\n");
    // Six bytes, E3 81 8B E3 81 AA, are enough to be taken as UTF-8; no minimum length is needed.
    QTest::newRow("short, under shift_jis") << QByteArray("SHIFT_JIS") << QStringLiteral("かな");
}

// Valid UTF-8 is UTF-8 under any locale: the locale's charset would read it as mojibake,
// and a save would write that.
void TextFilePolicyTest::decode_utf8UnderALegacyLocale() {
    QFETCH(QByteArray, locale);
    QFETCH(QString, text);
    const FileReading reading = ReadTextFile(text.toUtf8(), locale);
    QCOMPARE(reading.charset, QByteArray("UTF-8"));
    QCOMPARE(reading.text, text);
    QVERIFY(!reading.replaced);
    // Cut inside its last character, it is still UTF-8.
    const FileReading cut = ReadTextFile(text.toUtf8() + "\xE3\x81", locale);
    // E3 81 lacks its third byte. Both bytes together become one replacement character, and the
    // flag tells the caller that the text no longer matches the file.
    QCOMPARE(cut.charset, QByteArray("UTF-8"));
    QCOMPARE(cut.text, text + QChar(QChar::ReplacementCharacter));
    QVERIFY(cut.replaced);
}

void TextFilePolicyTest::sameCharset_data() {
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("utf-8 by two names") << QByteArray("UTF-8") << QByteArray("utf8") << true;
    QTest::newRow("case and blanks") << QByteArray("cp932") << QByteArray(" CP932") << true;
    // The two differ in characters such as the one at 81 60, so a file must not be saved in one
    // when it was read in the other. RankLegacyReadings is looser and lets a detector's SHIFT_JIS
    // stand for CP932.
    QTest::newRow("shift_jis is not cp932") << QByteArray("SHIFT_JIS") << QByteArray("CP932") << false;
    QTest::newRow("utf-16 is not utf-8") << QByteArray("UTF-16LE") << QByteArray("UTF-8") << false;
}

void TextFilePolicyTest::sameCharset() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    QCOMPARE(SameCharset(a, b), same);
    // The order of the arguments must not matter, so each row is tried both ways.
    QCOMPARE(SameCharset(b, a), same);
}

void TextFilePolicyTest::encode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QByteArray>("body");
    const QByteArray bom("\xEF\xBB\xBF");
    // UTF-8 is saved with a mark even when there is no text, which makes a file of three bytes;
    // the other charsets in this table get none. Plain literals may fill the QString column, as Qt
    // Test converts them from UTF-8.
    QTest::newRow("empty utf-8 has the mark") << "" << QByteArray("UTF-8") << bom << QByteArray();
    QTest::newRow("empty shift_jis is nothing") << "" << QByteArray("Shift_JIS") << QByteArray() << QByteArray();
    QTest::newRow("abc shift_jis") << "abc" << QByteArray("Shift_JIS") << QByteArray() << QByteArray("abc");
    QTest::newRow("two lines") << "a\r\nb" << QByteArray("Shift_JIS") << QByteArray() << QByteArray("a\r\nb");
    QTest::newRow("kana shift_jis") << "あカ" << QByteArray("Shift_JIS") << QByteArray() << QByteArray("\x82\xA0\x83\x4A");
    QTest::newRow("kana euc-jp") << "あカ" << QByteArray("EUC-JP") << QByteArray() << QByteArray("\xA4\xA2\xA5\xAB");
    QTest::newRow("fullwidth tilde cp932") << "～" << QByteArray("CP932") << QByteArray() << QByteArray("\x81\x60");
    // か is the two bytes $+ after ESC $ B. The closing ESC ( B comes only when the converter is
    // flushed at the end; without it, whatever is appended to the file would be read as two-byte
    // characters.
    QTest::newRow("iso-2022-jp ends in ascii") << "aか" << QByteArray("ISO-2022-JP") << QByteArray()
                                               << QByteArray("a\x1B$B$+\x1B(B");
    QTest::newRow("utf-8 by another name") << "か" << QByteArray("utf8") << bom << QByteArray("か");
    // The NUL is put in through arg, and the expected bytes carry their size of 5: four for the
    // emoji and one for the NUL.
    QTest::newRow("utf-8 with non-BMP and NUL") << QString(QStringLiteral("😀%1")).arg(QChar(0)) << QByteArray("UTF-8") << bom
                                                << QByteArray("\xF0\x9F\x98\x80\0", 5);
    // Line breaks are saved as they stand, here a lone LF and a lone CR, and CR LF further up.
    // Encoding does not unify them.
    QTest::newRow("lone line breaks kept") << "a\nb\r" << QByteArray("UTF-8") << bom << QByteArray("a\nb\r");
}

void TextFilePolicyTest::encode() {
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, mark);
    QFETCH(QByteArray, body);
    const SavedText encoded = EncodeForSave(text, SaveFormatFor(charset));
    QVERIFY(!encoded.failure);
    QCOMPARE(encoded.mark, mark);
    QCOMPARE(encoded.body, body);
}

void TextFilePolicyTest::encode_refusesWhatTheCharsetCannotHold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<qint64>("column");
    // The values streamed into a row must have exactly the column's type, hence the u suffix and
    // the qint64 casts below.
    QTest::addColumn<uint>("codePoint");
    // Only Windows' CP932 has the fullwidth tilde; the system's Shift_JIS has the wave dash.
    QTest::newRow("fullwidth tilde in shift_jis") << "ab\r\n～" << QByteArray("SHIFT_JIS") << qint64(2) << qint64(1) << 0xFF5Eu;
    // The emoji is two units in the text but is reported as one code point, 1F600, at the column
    // where it starts. Lines and columns count from 1.
    QTest::newRow("emoji in euc-jp") << "か😀" << QByteArray("EUC-JP") << qint64(1) << qint64(2) << 0x1F600u;
    // UTF-8 holds every real character, but half a pair is not one. It is refused rather than
    // replaced, so saving does not change the text unnoticed.
    QTest::newRow("unpaired surrogate in utf-8") << Units({u'a', 0xDC00, u'b'}) << QByteArray("UTF-8") << qint64(1) << qint64(2) << 0xDC00u;
    QTest::newRow("unpaired surrogate in euc-jp") << Units({u'a', 0xD800, u'b'}) << QByteArray("EUC-JP") << qint64(1) << qint64(2) << 0xD800u;
    // No unit follows the high surrogate, so the search for its partner has to stop at the end of
    // the text.
    QTest::newRow("high surrogate at the end") << Units({u'a', 0xD800}) << QByteArray("EUC-JP") << qint64(1) << qint64(2) << 0xD800u;
    // Neither character fits; the first one is reported, at column 1.
    QTest::newRow("first of several") << "①①" << QByteArray("Shift_JIS") << qint64(1) << qint64(1) << 0x2460u;
}

void TextFilePolicyTest::encode_refusesWhatTheCharsetCannotHold() {
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(qint64, line);
    QFETCH(qint64, column);
    QFETCH(uint, codePoint);
    const SavedText encoded = EncodeForSave(text, SaveFormatFor(charset));
    QVERIFY(encoded.failure);
    QCOMPARE(encoded.failure->cause, Cause::Unencodable);
    QCOMPARE(encoded.failure->details.line, line);
    QCOMPARE(encoded.failure->details.column, column);
    QCOMPARE(uint(encoded.failure->details.character), codePoint);
    // The name comes back as it was asked for, so Shift_JIS keeps its spelling in the failure.
    QCOMPARE(encoded.failure->details.charset, charset);
    // After a failure there is nothing to write, not even the part before the bad character, so a
    // caller cannot save half a text.
    QVERIFY(encoded.mark.isEmpty() && encoded.body.isEmpty());
}

// This file has a main function of its own, so it has to be built as a separate program from the
// other tests.
QTEST_GUILESS_MAIN(TextFilePolicyTest)
#include "test_text_file.moc"
