/*
 * Checks that text converted in pieces comes out as if converted whole. StreamDecoder is fed bytes
 * by Feed and StreamEncoder text by Encode, and Finish then settles what was held back, such as
 * half a character or a shift state. The results are compared with a strict reference decoder,
 * with iconv called directly, or with bytes written out by hand. DetectTextStart, which decides
 * what a mark at the start means for a given charset, has a table of its own. The last test
 * repeats the comparison for the charsets that the iconv command lists.
 */
#include "strict_decode_reference.h"
#include "charset/decode.h"
#include "charset/iconv_codec.h"
#include "charset/stream_decoder.h"
#include "charset/stream_encoder.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <iconv.h>

using namespace charset;
using test_support::StrictDecoded;

namespace {

// Cuts `bytes` at random places, often one byte apart, and decodes the pieces in turn.
StrictDecoded DecodeInPieces(const QByteArray& bytes, const QByteArray& charset, QRandomGenerator& rng) {
    // Given the charset alone, the decoder has to find the mark itself, so the cuts below can fall
    // inside the mark as well.
    StreamDecoder decoder(charset);
    QString text;
    for (qsizetype at = 0; at < bytes.size();) {
        // The upper bound is excluded, so a piece has 0 to 5 bytes. An empty piece is meant to
        // occur: it leaves the position as it is and must not disturb the decoder.
        const qsizetype n = std::min<qsizetype>(bytes.size() - at, rng.bounded(0, 6));
        decoder.Feed(QByteArrayView(bytes).sliced(at, n), text);
        at += n;
    }
    // A character cut off at the end shows up as an error only once the decoder knows that no more
    // bytes will come.
    decoder.Finish(text);
    // The text read before the error is returned along with its offset, because the reference is
    // compared on both.
    if (decoder.error()) return {text, decoder.error()->offset};
    return {text, std::nullopt};
}

// Strings together 0 to maxPieces random entries of the alphabet, repeats allowed. The limit
// counts entries, not bytes, and the result may be empty.
QByteArray RandomBytes(QRandomGenerator& rng, const QList<QByteArray>& alphabet, int maxPieces) {
    QByteArray bytes;
    const int n = int(rng.bounded(maxPieces + 1));
    for (int i = 0; i < n; ++i) bytes += alphabet[int(rng.bounded(qsizetype(alphabet.size())))];
    return bytes;
}

// The system's own conversion of a whole input, ended as the iconv command ends it;
// nothing when the converter does not exist or refuses some of it.
std::optional<QByteArray> SystemConvert(QByteArrayView bytes, const QByteArray& to, const QByteArray& from) {
    // iconv_open takes the target first and the source second; Converts has the same order of
    // arguments.
    const iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Eight bytes for one, and 64 more for marks and escape sequences. If that were too little,
    // iconv would fail and the result would be nothing, as for refused input.
    QByteArray out(8 * bytes.size() + 64, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = std::size_t(bytes.size());
    char* at = out.data();
    std::size_t outLeft = std::size_t(out.size());
    // The second call, without input, makes the converter write a letter it holds back and return
    // to its initial state. Without it an ISO-2022-JP output would lack its last escape sequence.
    const bool ok = iconv(cd, &in, &inLeft, &at, &outLeft) != std::size_t(-1) &&
                    iconv(cd, nullptr, nullptr, &at, &outLeft) != std::size_t(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    // outLeft counts the unused bytes, so what remains is exactly what both calls wrote.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// Tells whether the system has a converter for this direction, by opening it and closing it again;
// no text is tried.
bool Converts(const QByteArray& to, const QByteArray& from) {
    const iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

}  // namespace

// Has no fixture: the tests build their own decoders and encoders, which carry state from the
// first piece to Finish and cannot be shared.
class StreamCodecTest : public QObject {
    Q_OBJECT

private slots:
    void decoder_anySplit_matchesWholeFile_data();
    void decoder_anySplit_matchesWholeFile();
    void decoder_refusesInvalidBytes_data();
    void decoder_refusesInvalidBytes();
    void decoder_givesCompleteLinesAtOnce();
    void encoder_splitSurrogatePair_encodesAsOne();
    void encoder_reportsPositionInWholeText();
    void encoder_keepsShiftStateAcrossPieces();
    void encoder_severalTexts_areOneOutput();
    void textStart_markAgreesWithTheCharset_data();
    void textStart_markAgreesWithTheCharset();
    void everyCharset_keepsTheLastLetter_data();
    void everyCharset_keepsTheLastLetter();
};

void StreamCodecTest::decoder_anySplit_matchesWholeFile_data() {
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QList<QByteArray>>("alphabet");
    // Whole characters, pieces of characters and bytes that are never valid.
    const QList<QByteArray> utf8 = {"a", "\n", "\r", "か", "😀", "\xE3", "\x81", "\xF0\x9F", "\xFF", "\xC0\xAF", "\xED\xA0\x80"};
    // 83 4A is カ, whose second byte is an ASCII J if read by itself. The lone 82 and A9 may also
    // land side by side and form か.
    const QList<QByteArray> sjis = {"a", "\n", "\x82\xA9", "\x82", "\xA9", "\x83\x4A", "\xFF"};
    // In little-endian order 3D D8 and 00 DE are the two halves of 😀, which may meet or stay
    // alone. The single 00 byte shifts the pairing of all that follows it. Lengths are given
    // because of the NULs.
    const QList<QByteArray> utf16 = {QByteArray("\x41\x00", 2), QByteArray("\x4B\x30", 2), QByteArray("\x3D\xD8", 2),
                                     QByteArray("\x00\xDE", 2), QByteArray("\x00", 1), QByteArray("\x0A\x00", 2)};
    // Three-byte EUC-JP (JIS X 0212), four-byte GB18030, and ISO-2022-JP's shift states.
    const QList<QByteArray> eucjp = {"a", "\n", "\xA4\xAB", "\x8F\xA2\xB7", "\x8F", "\x8E\xB6", "\xA4", "\xFF"};
    // 81 30 twice in a row makes a four-byte character, so the shorter entries can complete one or
    // leave it broken.
    const QList<QByteArray> gb18030 = {"a", "\n", "\xB0\xA1", "\x81\x30\x81\x30", "\x81\x30", "\x81", "\xFF"};
    // $+ is か after the escape sequence ESC $ B but two ASCII characters after ESC ( B, so the
    // decoder has to carry the state over each cut.
    const QList<QByteArray> jis = {"a", "\n", "\x1B$B", "\x1B(B", "$+", "\x1B", "$", "\xA4"};
    QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("UTF-8") << utf8;
    QTest::newRow("utf-8 locale") << QByteArray() << QByteArray("UTF-8") << utf8;
    QTest::newRow("shift_jis locale") << QByteArray() << QByteArray("SHIFT_JIS") << sjis;
    QTest::newRow("euc-jp locale") << QByteArray() << QByteArray("EUC-JP") << eucjp;
    QTest::newRow("gb18030 locale") << QByteArray() << QByteArray("GB18030") << gb18030;
    QTest::newRow("iso-2022-jp") << QByteArray() << QByteArray("ISO-2022-JP") << jis;
    // The charset is UTF-8, yet the mark must win. In the rounds that leave the mark out, the same
    // bytes are read as UTF-8 instead.
    QTest::newRow("utf-16le mark") << QByteArray("\xFF\xFE") << QByteArray("UTF-8") << utf16;
    QTest::newRow("utf-16be mark") << QByteArray("\xFE\xFF") << QByteArray("UTF-8") << utf16;
}

void StreamCodecTest::decoder_anySplit_matchesWholeFile() {
    QFETCH(QByteArray, mark);
    QFETCH(QByteArray, charset);
    QFETCH(QList<QByteArray>, alphabet);
    // A fixed seed, so that a failing input comes up again in the next run.
    QRandomGenerator rng(2012);
    // One round in five leaves the row's mark out, 4000 of the 20,000.
    for (int round = 0; round < 20000; ++round) {
        // Some texts start with bytes that look like part of a mark.
        const QByteArray bytes = (round % 5 == 0 ? QByteArray() : mark) + RandomBytes(rng, alphabet, 12);
        const StrictDecoded whole = test_support::StrictDecodeReference(bytes, charset);
        const StrictDecoded pieces = DecodeInPieces(bytes, charset, rng);
        // Offset and text must both agree, as must the absence of an error. On failure the input
        // is shown in hex, ready to be made into a case.
        QVERIFY2(pieces.errorOffset == whole.errorOffset, qPrintable(bytes.toHex(' ')));
        QVERIFY2(pieces.text == whole.text, qPrintable(bytes.toHex(' ')));
    }
}

// Offsets count bytes from the start of the input, mark included, and point at the first byte of
// the bad character. The last column is the charset the error must name, which a mark can make
// another than the one asked for.
void StreamCodecTest::decoder_refusesInvalidBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("shift_jis under utf-8") << QByteArray("\x82\xB1\x82\xF1\n") << QByteArray("UTF-8") << qint64(0)
                                           << QByteArray("UTF-8");
    // a, b, LF and c take offsets 0 to 3, so FF is at 4. The literal is split because d would
    // otherwise belong to the hex escape.
    QTest::newRow("bad byte after text") << QByteArray("ab\nc\xFF" "d") << QByteArray("UTF-8") << qint64(4) << QByteArray("UTF-8");
    QTest::newRow("utf-8 cut off at the end") << QByteArray("\xEF\xBB\xBF" "か\xE3\x81") << QByteArray("Shift_JIS")
                                              << qint64(6) << QByteArray("UTF-8");
    // A surrogate encoded as three bytes has the shape of UTF-8 but is not allowed in it, and the
    // error is at its first byte.
    QTest::newRow("encoded surrogate") << QByteArray("a\xED\xA0\x80") << QByteArray("UTF-8") << qint64(1) << QByteArray("UTF-8");
    QTest::newRow("shift_jis cut off") << QByteArray("\x82\xA9\x82") << QByteArray("Shift_JIS") << qint64(2)
                                       << QByteArray("Shift_JIS");
    QTest::newRow("shift_jis undefined lead") << QByteArray("a \x82\xA9\xFF" "b") << QByteArray("Shift_JIS") << qint64(4)
                                              << QByteArray("Shift_JIS");
    // Two bytes of mark and two of A come before the odd byte, hence 4. The error names UTF-16LE
    // although the charset given is UTF-8.
    QTest::newRow("utf-16le odd byte") << QByteArray("\xFF\xFE\x41\x00\x42", 5) << QByteArray("UTF-8") << qint64(4)
                                       << QByteArray("UTF-16LE");
    QTest::newRow("utf-16be odd byte") << QByteArray("\xFE\xFF\x00", 3) << QByteArray("UTF-8") << qint64(2)
                                       << QByteArray("UTF-16BE");
}

void StreamCodecTest::decoder_refusesInvalidBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    QFETCH(qint64, offset);
    QFETCH(QByteArray, named);
    // One byte at a time, two at a time, and everything at once: the longest input has 8 bytes.
    // The error must not depend on how the bytes arrive.
    for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(64)}) {
        StreamDecoder decoder(charset);
        QString text;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            decoder.Feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)), text);
        // The rows that are cut off have no error until this call.
        decoder.Finish(text);
        // Comes before the two lines that dereference the error, and returns from the test if
        // there is none.
        QVERIFY(decoder.error());
        QCOMPARE(decoder.error()->offset, offset);
        QCOMPARE(decoder.error()->charset, named);
    }
}

// A reader at a terminal sees each line as soon as it is typed, a second mark included.
void StreamCodecTest::decoder_givesCompleteLinesAtOnce() {
    struct Case {
        QByteArray charset;
        QByteArray line;
        QString text;
    };
    // An input of a and LF is shorter than a mark, yet its first byte already rules one out, so it
    // must not be held back. In the rows with two marks the first is dropped and the second comes
    // out as U+FEFF.
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBF\xEF\xBB\xBF" "a\n", QStringLiteral("\uFEFFa\n")},
        {"UTF-8", "a\n", QStringLiteral("a\n")},
        {"UTF-8", "\xE3\x81\x8B", QStringLiteral("か")},
        {"Shift_JIS", "\x82\xA9\x82\xC8", QStringLiteral("かな")},
        {"UTF-8", QByteArray("\xFF\xFE\xFF\xFE\x4B\x30", 6), QStringLiteral("\uFEFFか")},
    };
    for (const Case& c : cases) {
        StreamDecoder decoder(c.charset);
        QString text;
        // Finish is left out on purpose: the text has to be there after Feed alone.
        decoder.Feed(c.line, text);
        QCOMPARE(text, c.text);
        QVERIFY(!decoder.error());
    }
}

void StreamCodecTest::encoder_splitSurrogatePair_encodesAsOne() {
    StreamEncoder encoder("UTF-8");
    const QString emoji = QStringLiteral("😀");
    // The first unit is a high surrogate, which has no encoding by itself. The encoder has to keep
    // it until the next call brings the other half.
    QByteArray out = encoder.Encode(QStringView(emoji).first(1)).body;
    out += encoder.Encode(QStringView(emoji).sliced(1)).body;
    const Encoded last = encoder.Finish();
    QVERIFY(!last.unencodable);
    // The three outputs are joined, so the test leaves open which call hands out the four bytes of
    // the character.
    QCOMPARE(out + last.body, QByteArray("😀"));
}

void StreamCodecTest::encoder_reportsPositionInWholeText() {
    StreamEncoder encoder("SHIFT_JIS");
    QVERIFY(!encoder.Encode(u"abc").unencodable);
    // abc took the positions 0 to 2 and d is 3, so ～ is at 4, counted over both calls.
    const Encoded bad = encoder.Encode(u"d～");
    QVERIFY(bad.unencodable);
    QCOMPARE(bad.unencodable->index, qsizetype(4));
    QCOMPARE(uint(bad.unencodable->codePoint), 0xFF5Eu);
    StreamEncoder lone("UTF-8");
    // A high surrogate at the end of a piece is not an error yet, since its partner may follow.
    // Finish knows that none does and reports it at 1, after x.
    QVERIFY(!lone.Encode(u"x\xD800").unencodable);
    QCOMPARE(lone.Finish().unencodable->index, qsizetype(1));
}

// A charset with states is written as one output: no return to ASCII between pieces or
// texts, one at the end, also after a refused character.
void StreamCodecTest::encoder_keepsShiftStateAcrossPieces() {
    StreamEncoder encoder("ISO-2022-JP");
    QByteArray out = encoder.Encode(u"aか").body;
    out += encoder.Encode(u"き").body;
    out += encoder.Finish().body;
    // a stays in ASCII, か brings the escape to kanji and $+, き adds just $- in the same state, and
    // Finish returns to ASCII.
    QCOMPARE(out, QByteArray("a\x1B$B$+$-\x1B(B"));
    StreamEncoder refusing("ISO-2022-JP");
    out = refusing.Encode(u"か").body;
    const Encoded bad = refusing.Encode(u"😀");
    QCOMPARE(bad.unencodable->index, qsizetype(1));
    // The refused emoji must not lose the shift state: Finish still has to write ESC ( B, or
    // whatever follows would be read as kanji.
    QCOMPARE(out + bad.body + refusing.Finish().body, QByteArray("\x1B$B$+\x1B(B"));
}

// Several texts in turn are one output: iconv's UTF-16 writes its mark once, and each
// text counts its positions from its own start.
void StreamCodecTest::encoder_severalTexts_areOneOutput() {
    StreamEncoder encoder("UTF-16");
    // StartText and EndText enclose one text within the output; Finish is called once, after the
    // last, and here also ends the third text.
    encoder.StartText();
    QByteArray out = encoder.Encode(u"a").body;
    out += encoder.EndText().body;
    encoder.StartText();
    out += encoder.Encode(u"b\xD800").body;
    const Encoded lone = encoder.EndText();
    // Position 1 is within this text, where b is 0. Counted from the start of the whole output it
    // would be 2.
    QCOMPARE(lone.unencodable->index, qsizetype(1));
    encoder.StartText();
    out += encoder.Encode(u"c").body;
    out += encoder.Finish().body;
    // Two bytes for the mark and two each for a, b and c. The lone surrogate leaves no bytes, and
    // the error did not stop the text after it.
    QCOMPARE(out, QByteArray("\xFF\xFE" "a\0b\0c\0", 8));
}

// length is how many bytes the reader must skip. It is 0 when there is no mark or when the
// charset's converter removes the mark itself. readIn is compared only where the encoding is
// Locale.
void StreamCodecTest::textStart_markAgreesWithTheCharset_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QByteArray>("readIn");
    // か, U+304B, after a mark, in both byte orders. The lengths are given because of the NUL
    // bytes.
    const QByteArray utf32le("\xFF\xFE\0\0\x4B\x30\0\0", 8);
    const QByteArray utf32be("\0\0\xFE\xFF\0\0\x30\x4B", 8);
    const int locale = int(Encoding::Locale);
    // The charset's own mark: taken off by the converter, or as the U+FEFF it reads.
    QTest::newRow("utf-32 takes its mark") << utf32le << QByteArray("UTF-32") << locale << qsizetype(0) << QByteArray("UTF-32");
    // With the byte order fixed by its name, the converter would pass the mark on as U+FEFF, so
    // the four bytes have to be skipped.
    QTest::newRow("utf-32le") << utf32le << QByteArray("UTF-32LE") << locale << qsizetype(4) << QByteArray("UTF-32LE");
    QTest::newRow("ucs-4") << utf32be << QByteArray("UCS-4") << locale << qsizetype(4) << QByteArray("UCS-4");
    // This converter learns the byte order from the mark, so the mark must be left for it;
    // skipping it could turn the text into the wrong order.
    QTest::newRow("utf-16 takes its mark") << QByteArray("\xFE\xFF\x30\x4B") << QByteArray("UTF-16") << locale
                                           << qsizetype(0) << QByteArray("UTF-16");
    QTest::newRow("utf-16le") << QByteArray("\xFF\xFE\x4B\x30") << QByteArray("UTF-16LE") << locale << qsizetype(2)
                              << QByteArray("UTF-16LE");
    QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF" "a") << QByteArray("utf8") << int(Encoding::Utf8) << qsizetype(3)
                           << QByteArray();
    // A UTF-32 mark of the other order decides the order, as UTF-16's marks do.
    QTest::newRow("utf-32be, little-endian mark") << utf32le << QByteArray("UTF-32BE") << locale << qsizetype(4)
                                                  << QByteArray("UTF-32LE");
    // The UTF-8 and UTF-16 marks decide over a charset that has none of its own, and
    // without a UTF-32 charset a UTF-32 mark is the UTF-16 one it starts with.
    QTest::newRow("utf-32 mark under utf-8") << utf32le << QByteArray("UTF-8") << int(Encoding::Utf16LE) << qsizetype(2)
                                             << QByteArray("UTF-8");
    // FF FE is followed by 4B 30 and not by two NULs, so it is a UTF-16 mark even though the
    // charset is a UTF-32 one.
    QTest::newRow("utf-16 mark under utf-32") << QByteArray("\xFF\xFE\x4B\x30") << QByteArray("UTF-32")
                                              << int(Encoding::Utf16LE) << qsizetype(2) << QByteArray("UTF-32");
    QTest::newRow("utf-8 mark under euc-jp") << QByteArray("\xEF\xBB\xBF\xE3\x81\x8B") << QByteArray("EUC-JP")
                                             << int(Encoding::Utf8) << qsizetype(3) << QByteArray("EUC-JP");
    QTest::newRow("utf-8 mark under cp932") << QByteArray("\xEF\xBB\xBF\xE3\x81\x8B") << QByteArray("CP932")
                                            << int(Encoding::Utf8) << qsizetype(3) << QByteArray("CP932");
    QTest::newRow("no mark") << QByteArray("\x82\xA9") << QByteArray("CP932") << locale << qsizetype(0)
                             << QByteArray("CP932");
}

void StreamCodecTest::textStart_markAgreesWithTheCharset() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, charset);
    QFETCH(int, encoding);
    QFETCH(qsizetype, length);
    QFETCH(QByteArray, readIn);
    // A UTF-32 mark is known only with its fourth byte.
    QVERIFY(TextStartDecided(head.first(std::min<qsizetype>(4, head.size()))));
    // FF FE 00 could still be UTF-16 or UTF-32, so with three bytes the answer has to wait for
    // more.
    if (length == 4) QVERIFY(!TextStartDecided(head.first(3)));
    const TextStart start = DetectTextStart(head, charset);
    QCOMPARE(int(start.encoding), encoding);
    QCOMPARE(start.length, length);
    // With another encoding the mark itself says how to read the text, so the charset is not
    // compared.
    if (start.encoding == Encoding::Locale) QCOMPARE(start.charset, readIn);
}

void StreamCodecTest::everyCharset_keepsTheLastLetter_data() {
    QTest::addColumn<QByteArray>("charset");
    QProcess list;
    // Asks the installed iconv for its names, so the rows differ from system to system.
    list.start("iconv", {"-l"});
    QVERIFY(list.waitForFinished(60000) && list.exitCode() == 0);
    // Commas and line breaks all become single spaces, so the split gives one name at a time
    // however the list is laid out.
    for (const QByteArray& listed : list.readAllStandardOutput().replace(',', ' ').simplified().split(' ')) {
        QByteArray name = listed;
        while (name.endsWith('/')) name.chop(1);
        if (!name.isEmpty()) QTest::newRow(name.constData()) << name;
    }
}

// Some converters hold a letter back until they know no combining mark follows it; each
// input must still end with its last letter, in every way a text is read or written.
void StreamCodecTest::everyCharset_keepsTheLastLetter() {
    QFETCH(QByteArray, charset);
    // Reading and writing are looked up separately, because a charset may be supported in one
    // direction alone.
    const bool decodes = Converts("UTF-16LE", charset);
    const bool encodes = IconvKnows(charset);
    bool tried = false;
    // Latin (CP1258, TCVN hold it), Hebrew (CP1255) and Tamil (TSCII) letters last, and a
    // kana that JIS X 0213's encoders hold for a semi-voiced mark.
    for (const QString& text :
         {QStringLiteral("Vietnam"), QStringLiteral("שלום"), QStringLiteral("கெ"), QStringLiteral("日本か")}) {
        const std::optional<QByteArray> bytes = SystemConvert(text.toUtf8(), charset, "UTF-8");
        // Leaves out a text that the charset cannot hold or gives back changed. What remains has
        // known bytes and a known reading to compare with.
        if (!bytes || SystemConvert(*bytes, "UTF-8", charset) != text.toUtf8()) continue;
        tried = true;
        const QByteArray shown = charset + ": " + text.toUtf8();
        if (decodes) {
            // Byte by byte and all at once, since a letter can be held back across pieces as well
            // as at the end.
            for (qsizetype piece : {qsizetype(1), bytes->size()}) {
                // Encoding::Locale with 0 is what the mark table expects for charsets that take
                // off their own mark, such as UTF-16 and UTF-32.
                StreamDecoder decoder(charset, Encoding::Locale, 0);
                QString decoded;
                for (qsizetype at = 0; at < bytes->size(); at += piece)
                    decoder.Feed(QByteArrayView(*bytes).sliced(at, std::min(piece, bytes->size() - at)), decoded);
                // Here a letter still held back must come out; without this call a CP1258 text
                // could lack its last letter.
                decoder.Finish(decoded);
                QVERIFY2(!decoder.error(), shown.constData());
                QVERIFY2(decoded == text, qPrintable(shown + " read as " + decoded.toUtf8()));
            }
            // The functions that take the whole input must end their conversion in the same way,
            // the replacing one included.
            QVERIFY2(DecodeStrictly(*bytes, charset) == text, shown.constData());
            QVERIFY2(DecodeReplacing(*bytes, charset) == text, shown.constData());
        }
        if (encodes) {
            // The expected bytes come from the system's converter, so a missing or doubled ending
            // sequence would show as well.
            QVERIFY2(EncodeText(text, charset).body == *bytes, shown.constData());
            StreamEncoder encoder(charset);
            QByteArray written;
            // The view points at the loop's own copy of the character, so it is good for this one
            // call. The texts hold no surrogate pairs, so each unit is a whole character.
            for (QChar c : text) written += encoder.Encode(QStringView(&c, 1)).body;
            written += encoder.Finish().body;
            QVERIFY2(written == *bytes, shown.constData());
        }
    }
    // Reports the charset as skipped and not as passed when no text could be compared.
    if (!tried) QSKIP("holds none of the texts");
}

QTEST_GUILESS_MAIN(StreamCodecTest)
#include "test_stream_codec.moc"
