// A kana and the combining marks after it are one syllable: が written か U+3099 takes its
// insertion after the mark, and loses a b-row kana written there, on every scan path, in
// every way the text can be cut; the engine's mark and composition tables agree with Qt's.
#include "test_support.h"
#include "engine/engine.h"
#include "engine/scan_kernels.h"
#include "engine/stream_translator.h"

#include "combining_marks.h"
#include "kana_table.h"

#include <QRandomGenerator>
#include <QtTest>

#include <string>
#include <vector>

using namespace test_support;
using engine::StreamTranslator;
using engine::ScanKernel;

namespace {

QString Nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }
QString Nfd(const QString& s) { return s.normalized(QString::NormalizationForm_D); }

// U+0301 forms no precomposed character with a kana, so a run of them stays a run of separate
// marks in every normalisation form.
QString Marks(int count, QChar mark = QChar(0x0301)) { return QString(count, mark); }

std::u16string Whole16(const ScanKernel& kernel, bool forward, const std::u16string& text) {
    // Forward adds at most one unit after each unit read, so twice the input is room enough for
    // either direction.
    std::u16string out(2 * text.size(), u'\0');
    const auto r = (forward ? kernel.forward16 : kernel.reverse16)(text, true, out.data());
    // The `true` above tells the scan that the text ends here, so it has no reason to leave
    // anything unread. If it does, the result is empty and fails against any expected text that is
    // not.
    out.resize(r.consumed == text.size() ? r.written : 0);
    return out;
}

// Through the stream translator, cut into pieces at `cuts`.
std::u16string Streamed(const ScanKernel& kernel, bool forward, std::u16string_view text,
                        const std::vector<std::size_t>& cuts) {
    // The cuts must ascend and stay within the text: each piece runs from the previous cut, and a
    // smaller cut would make the length wrap around. The translator carries its state from one
    // piece to the next, so each call makes a new one.
    StreamTranslator translator(forward ? StreamTranslator::Direction::JB : StreamTranslator::Direction::BJ, kernel);
    std::u16string out;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        translator.Feed(text.substr(from, cut - from), out);
        from = cut;
    }
    translator.Feed(text.substr(from), out);
    // Whether a kana at the very end takes its insertion depends on what follows, a mark or a
    // small kana perhaps. For か alone the ば is settled only once Finish says that nothing more
    // comes.
    translator.Finish(out);
    return out;
}

// Through a UTF-8 scan, cut at `cuts`; what a scan leaves is given again with the next piece.
std::string Utf8(const ScanKernel& kernel, bool forward, const std::string& text, const std::vector<std::size_t>& cuts) {
    const auto scan = forward ? kernel.forward : kernel.reverse;
    std::string result, pending;
    std::size_t from = 0;
    // One round more than there are cuts: the last takes the rest of the text and alone is flagged
    // as final. With no cuts, that is the whole text in a single call.
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t to = k < cuts.size() ? cuts[k] : text.size();
        pending += text.substr(from, to - from);
        from = to;
        std::string out(2 * pending.size() + 4, '\0');
        const auto r = scan(pending, k == cuts.size(), out.data());
        // A cut may fall inside a character, and the scan has to leave those bytes unread, not
        // call them invalid. The two bracketed results match no expected text, so either failure
        // shows up in the caller's comparison.
        if (r.invalid) return "<invalid>";
        result.append(out, 0, r.written);
        // Only what was read is removed. The rest stays at the front of the next piece, so a
        // character or syllable split by a cut is seen whole in a later round.
        pending.erase(0, r.consumed);
    }
    return pending.empty() ? result : "<left over>";
}

// Checks `input` against `expected` on every path: UTF-16 and UTF-8, whole, in two pieces
// cut anywhere, one unit at a time, and inside longer text where it starts at every offset
// of a vector block.
void CheckEveryPath(bool forward, const QString& input, const QString& expected) {
    // The Qt Test macros return from this function alone when they fail, not from the test that
    // called it. Both callers therefore call it as their last step.
    const auto kernels = engine::AvailableScanKernels();
    const std::u16string in16 = U16(input), expected16 = U16(expected);
    const std::string in8 = input.toStdString(), expected8 = expected.toStdString();
    QCOMPARE(Q(forward ? engine::TranslateJB(in16) : engine::TranslateBJ(in16)), expected);

    // Inside Japanese without marks, at every offset of a vector block, alone: once a scan
    // meets a mark it reads the whole text again with the scan that reads marks, which
    // would hide a mark the vector blocks missed elsewhere. Spaces end what comes before.
    const QString padding = QStringLiteral("きょうはいいてんきですねラーメンをたべたいばかりabcdefghijklmnopqrstuvwxyz");
    // Built once, ahead of the kernel loop, because the texts and their expected results are the
    // same for each kernel.
    struct Embedded {
        std::u16string input16;
        std::string input8;
        QString expected;
    };
    std::vector<Embedded> embedded;
    for (qsizetype offset = 0; offset < 72; ++offset) {
        const QString before = padding.repeated(3) + padding.left(offset) + u' ';
        const QString after = u' ' + padding.repeated(3);
        const QString text = before + input + after;
        // The expected text is the row's own result between the translations of the two paddings.
        // Joining them is valid only because a space on each side keeps a syllable from reaching
        // across. The paddings' part comes from the first kernel, so for the others it also checks
        // that they agree with it.
        embedded.push_back({U16(text), text.toStdString(),
                            Q(Whole16(kernels.front(), forward, U16(before))) + expected +
                                Q(Whole16(kernels.front(), forward, U16(after)))});
    }

    for (const ScanKernel& kernel : kernels) {
        // Combining marks are hard to tell apart in a log, so the input is shown as UTF-8 bytes: か
        // with U+3099 reads e3 81 8b e3 82 99. The name is copied by its length and need not end
        // in a NUL.
        const QByteArray where = QByteArray(kernel.name.data(), qsizetype(kernel.name.size())) +
                                 (forward ? " forward: " : " reverse: ") + input.toUtf8().toHex(' ');
        QVERIFY2(Whole16(kernel, forward, in16) == expected16, where.constData());
        QVERIFY2(Utf8(kernel, forward, in8, {}) == expected8, where.constData());
        std::vector<std::size_t> everyUnit;
        // Cuts run from 1 to one less than the length, so both pieces hold something. A mark
        // outside the BMP is also cut between its two surrogates.
        for (std::size_t cut = 1; cut < in16.size(); ++cut) {
            QVERIFY2(Streamed(kernel, forward, in16, {cut}) == expected16, (where + " cut at " + QByteArray::number(cut)).constData());
            everyUnit.push_back(cut);
        }
        // The loop above has gathered all the inner cuts, so here each Feed gets exactly one unit.
        QVERIFY2(Streamed(kernel, forward, in16, everyUnit) == expected16, (where + " unit by unit").constData());
        std::vector<std::size_t> everyByte;
        // For か with U+3099, six bytes, the cuts are 1 to 5. Cut 3 parts the kana from its mark,
        // and the other four fall inside a character.
        for (std::size_t cut = 1; cut < in8.size(); ++cut) {
            QVERIFY2(Utf8(kernel, forward, in8, {cut}) == expected8, (where + " byte cut at " + QByteArray::number(cut)).constData());
            everyByte.push_back(cut);
        }
        QVERIFY2(Utf8(kernel, forward, in8, everyByte) == expected8, (where + " byte by byte").constData());
        for (const Embedded& e : embedded) {
            QVERIFY2(Q(Whole16(kernel, forward, e.input16)) == e.expected, (where + " in longer text").constData());
            QVERIFY2(QString::fromStdString(Utf8(kernel, forward, e.input8, {})) == e.expected,
                     (where + " in longer UTF-8 text").constData());
        }
    }
}

}  // namespace

// Qt Test runs each slot once, or once per row where a slot of the same name ending in _data
// exists. The first two tests hold the engine's tables against Qt's Unicode data, the next two
// give fixed rows to CheckEveryPath, and the last compares translations of two spellings of one
// text.
class CombiningMarksTest : public QObject {
    Q_OBJECT

private slots:
    void markTable_agreesWithQt();
    void kanaComposition_agreesWithNfc();
    void forward_data();
    void forward();
    void reverse_data();
    void reverse();
    void decomposedText_translatesAsComposed_data();
    void decomposedText_translatesAsComposed();
};

// Every code point: the engine's Mn ranges are Qt's; the fast scans' quick test lets every
// mark through; the classes that leave a voicing mark free to compose are Qt's 1 to 7.
void CombiningMarksTest::markTable_agreesWithQt() {
    for (char32_t c = 0; c < 0x110000; ++c) {
        const bool mn = QChar::category(c) == QChar::Mark_NonSpacing;
        if (engine::marks::IsMark(c) != mn) QFAIL(qPrintable(QStringLiteral("U+%1").arg(unsigned(c), 4, 16, QChar(u'0'))));
        // The two voicing marks lie in the kana block, which this quick test does not cover. The
        // check goes one way: a mark it misses is an error, while a non-mark it lets through is
        // not.
        if (mn && c != engine::marks::kVoiced && c != engine::marks::kSemiVoiced) {
            // The test sees a single UTF-16 unit, so a mark beyond the BMP has to be caught by its
            // high surrogate: U+E0100 is DB40 DD00, and DB40 is the unit asked about.
            const char16_t unit = QChar::requiresSurrogates(c) ? QChar::highSurrogate(c) : char16_t(c);
            if (!engine::marks::MayBeMarkOutsideKana(unit))
                QFAIL(qPrintable(QStringLiteral("U+%1 passes the quick test").arg(unsigned(c), 4, 16)));
        }
        const int ccc = QChar::combiningClass(c);
        // The voicing marks have combining class 8. A mark between kana and voicing mark blocks
        // composition unless its class is lower than 8 and not 0, hence 1 to 7. U+0334 has class 1
        // and leaves it open; U+0301 has class 230 and closes it.
        QCOMPARE(engine::marks::KeepsVoicingOpen(c), mn && ccc >= 1 && ccc <= 7);
        if (ccc == 8) QVERIFY(c == engine::marks::kVoiced || c == engine::marks::kSemiVoiced);
    }
}

void CombiningMarksTest::kanaComposition_agreesWithNfc() {
    using namespace engine::kana;
    for (char16_t base = kBlockFirst; base < kBlockFirst + kBlockSize; ++base) {
        for (const char16_t mark : {u'\u3099', u'\u309A'}) {
            const QString composed = Nfc(QString(QChar(base)) + QChar(mark));
            // The tables hold places in the block, not characters. Where NFC joins the pair, as は
            // and U+309A to ぱ, the entry is that of the composed kana; where two units remain, as
            // か and U+309A, the kana maps to itself.
            const unsigned expected = composed.size() == 1 ? Index(composed[0].unicode()) : Index(base);
            QCOMPARE((mark == u'\u3099' ? kWithVoiced : kWithSemiVoiced)[Index(base)], expected);
            // A composed kana takes the insertion of its base or none (ヴ, ゔ, ヷ, ヺ).
            if (kInsertion[expected] != 0) QCOMPARE(kInsertion[expected], kInsertion[Index(base)]);
        }
    }
}

void CombiningMarksTest::forward_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ga decomposed") << u"か\u3099"_qs << u"か\u3099ば"_qs;
    QTest::newRow("ga precomposed") << u"が"_qs << u"がば"_qs;
    QTest::newRow("katakana ga") << u"カ\u3099ラ"_qs << u"カ\u3099バラバ"_qs;
    // No composed form exists for this pair, yet the mark still belongs to the syllable and the ば
    // comes after it.
    QTest::newRow("nasal ka") << u"か\u309A"_qs << u"か\u309Aば"_qs;
    QTest::newRow("pa decomposed") << u"ハ\u309Aン"_qs << u"ハ\u309Aバンブ"_qs;
    QTest::newRow("vu takes none, as vu") << u"ウ\u3099ァ ヴ"_qs << u"ウ\u3099ァバ ヴ"_qs;
    QTest::newRow("hiragana vu") << u"う\u3099"_qs << u"う\u3099"_qs;
    // These compose to ヷ and ヺ, which take no insertion. The hiragana わ of the next row has no
    // voiced form, so it stays わ and takes ば.
    QTest::newRow("va and vo") << u"ワ\u3099ヲ\u3099"_qs << u"ワ\u3099ヲ\u3099"_qs;
    QTest::newRow("wa with mark does not compose") << u"わ\u3099"_qs << u"わ\u3099ば"_qs;
    QTest::newRow("two marks") << u"か\u3099\u0301き"_qs << u"か\u3099\u0301ばきび"_qs;
    // The acute keeps U+3099 from reaching ウ, which therefore counts as plain ウ and takes ブ after
    // both marks. With the overlay of the next row the pair still composes to ヴ and takes none.
    QTest::newRow("acute blocks voicing") << u"ウ\u0301\u3099"_qs << u"ウ\u0301\u3099ブ"_qs;
    QTest::newRow("overlay lets voicing compose") << u"ウ\u0334\u3099"_qs << u"ウ\u0334\u3099"_qs;
    QTest::newRow("small kana after marks") << u"き\u3099ゃ"_qs << u"き\u3099ゃば"_qs;
    QTest::newRow("mark on small kana") << u"きゃ\u3099"_qs << u"きゃ\u3099ば"_qs;
    QTest::newRow("supplementary mark") << u"か\U000E0100き"_qs << u"か\U000E0100ばきび"_qs;
    QTest::newRow("mark at start") << u"\u3099か"_qs << u"\u3099かば"_qs;
    QTest::newRow("mark after kanji") << u"漢\u3099か"_qs << u"漢\u3099かば"_qs;
    // U+20DD is an enclosing mark and U+309B, in the next row, a spacing character. Neither
    // belongs to the syllable, so the ば goes in front of them.
    QTest::newRow("enclosing mark is not Mn") << u"か\u20DD"_qs << u"かば\u20DD"_qs;
    QTest::newRow("spacing voiced mark") << u"か\u309B"_qs << u"かば\u309B"_qs;
    QTest::newRow("thirty marks") << u"か"_qs + Marks(30) + u"ゃ"_qs << u"か"_qs + Marks(30) + u"ゃば"_qs;
    // A syllable holds at most thirty marks. At the thirty-first it is closed and か gets its ば;
    // that mark then passes as an ordinary character, and ゃ, no longer tied to か, takes a ば of its
    // own. The regex oracle has no such limit and gives another result here.
    QTest::newRow("thirty-first mark starts afresh")
        << u"か"_qs + Marks(31) + u"ゃ"_qs << u"か"_qs + Marks(30) + u"ば"_qs + Marks(1) + u"ゃば"_qs;
}

void CombiningMarksTest::forward() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    CheckEveryPath(true, input, expected);
}

void CombiningMarksTest::reverse_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("after ga decomposed") << u"か\u3099ば"_qs << u"か\u3099"_qs;
    QTest::newRow("after katakana ga") << u"カ\u3099バラバ"_qs << u"カ\u3099ラ"_qs;
    QTest::newRow("after nasal ka") << u"か\u309Aば"_qs << u"か\u309A"_qs;
    // Both units of the decomposed ば go; leaving U+3099 behind would voice the か.
    QTest::newRow("decomposed b-row dropped") << u"かは\u3099"_qs << u"か"_qs;
    QTest::newRow("decomposed b-row at start") << u"は\u3099"_qs << u"は\u3099"_qs;
    QTest::newRow("decomposed b-row pairs") << u"は\u3099ば"_qs << u"は\u3099"_qs;
    // A b-row kana with a further mark is never what forward inserts, so it stays, precomposed or
    // decomposed.
    QTest::newRow("b-row with a mark of its own") << u"かば\u0301"_qs << u"かば\u0301"_qs;
    QTest::newRow("decomposed b-row with another mark") << u"かは\u3099\u0301"_qs << u"かは\u3099\u0301"_qs;
    QTest::newRow("ha is no b-row") << u"かは"_qs << u"かは"_qs;
    QTest::newRow("after vu") << u"ウ\u3099バ"_qs << u"ウ\u3099"_qs;
    QTest::newRow("not after hiragana vu") << u"う\u3099ば"_qs << u"う\u3099ば"_qs;
    QTest::newRow("not after va") << u"ワ\u3099バ"_qs << u"ワ\u3099バ"_qs;
    // The first ば goes with か, the second is kept as a kana in its own right, and the third goes
    // with the second: three become one.
    QTest::newRow("run after marks") << u"か\u3099ばばば"_qs << u"か\u3099ば"_qs;
    QTest::newRow("after a dropped one") << u"かばば\u0301"_qs << u"かば\u0301"_qs;
    QTest::newRow("supplementary mark") << u"か\U000E0100ば"_qs << u"か\U000E0100"_qs;
    QTest::newRow("mark after kanji") << u"漢\u3099ば"_qs << u"漢\u3099ば"_qs;
    QTest::newRow("thirty marks") << u"か"_qs + Marks(30) + u"ば"_qs << u"か"_qs + Marks(30);
    // Forward gives this text for か with thirty-one marks, but the mark after ば makes reverse keep
    // it, so such a text does not come back.
    QTest::newRow("thirty-first mark goes with the b-row kana")
        << u"か"_qs + Marks(30) + u"ば"_qs + Marks(1) << u"か"_qs + Marks(30) + u"ば"_qs + Marks(1);
    // The thirty-first mark stands between the closed syllable and ば as an ordinary character, and
    // ば has no kana to go with.
    QTest::newRow("thirty-one marks before b-row") << u"か"_qs + Marks(31) + u"ば"_qs << u"か"_qs + Marks(31) + u"ば"_qs;
}

void CombiningMarksTest::reverse() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    CheckEveryPath(false, input, expected);
}

// A text and its decomposed form translate alike: the composed form (NFC) of the decomposed
// text's translation is the translation of the text, both ways.
void CombiningMarksTest::decomposedText_translatesAsComposed_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("sentence") << u"がっこうでパンをたべた。ヴァイオリンとばびぶべぼ、ぱぴぷぺぽ"_qs;
    // Already translated forward, so that reverse has many insertions to take out, each after a
    // kana that may be decomposed.
    QTest::newRow("monyo") << Q(engine::TranslateJB(U16(u"がっこうでパンをたべた。ヴァイオリンとばびぶべぼ"_qs)));
    QTest::newRow("voiced kana") << u"がぎぐげござじずぜぞだぢづでどばびぶべぼゔゞガギグゲゴヴヷヸヹヺヾパピプペポ"_qs;
    // Decomposing also reorders marks by class: ヴ with U+0334 becomes ウ, U+0334, U+3099, which
    // puts the overlay between the kana and its voicing mark.
    QTest::newRow("marks of other classes") << u"が\u0301ヴ\u0334ば\u0301ヴ\u0334バ"_qs;
}

void CombiningMarksTest::decomposedText_translatesAsComposed() {
    QFETCH(QString, text);
    const QString decomposed = Nfd(text);
    // A row with nothing to decompose would only compare a text with itself.
    QVERIFY(decomposed != text);
    for (const bool forward : {true, false}) {
        const auto translate = forward ? engine::TranslateJB : engine::TranslateBJ;
        const QString composed = Nfc(text);
        // The translation keeps the spelling it is given: decomposed が gives か, U+3099, ば, and
        // composed が gives がば. They are equal only after NFC. The right side is not normalised, so
        // it has to come out composed already.
        QCOMPARE(Nfc(Q(translate(U16(decomposed)))), Q(translate(U16(composed))));
        for (const ScanKernel& kernel : engine::AvailableScanKernels()) {
            QCOMPARE(Nfc(QString::fromStdString(Utf8(kernel, forward, decomposed.toStdString(), {}))),
                     Q(translate(U16(composed))));
            QCOMPARE(Nfc(Q(Whole16(kernel, forward, U16(decomposed)))), Q(translate(U16(composed))));
        }
    }
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after it.
QTEST_GUILESS_MAIN(CombiningMarksTest)
#include "test_combining_marks.moc"
