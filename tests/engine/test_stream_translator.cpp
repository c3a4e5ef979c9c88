/*
 * Feeds text to StreamTranslator in pieces and checks that the collected output equals what
 * TranslateJB or TranslateBJ gives for the same text taken whole. Random texts are cut at random
 * places, and a list of chosen texts is cut in two at every place. Both ways take the same path: a
 * translator made for one direction gets the pieces in order through Feed, which adds to a single
 * output string, and Finish comes last, to tell it that nothing more follows.
 */
#include "engine/engine.h"
#include "engine/stream_translator.h"

#include <QRandomGenerator>
#include <QtTest>

using engine::StreamTranslator;

namespace {

// RandomText draws single UTF-16 units from here, so surrogate halves turn up unpaired as well as
// in pairs.
const std::u16string kAlphabet =
    u"かきくけこカキクケコんンぁゃァャっッーゐヴゔヵばびぶべぼバビブベボ\r\na漢\xD83D\xDE00\xDC00\xD800"
    u"\u3099\u309A\u0301はウ\xDB40\xDD00";

const std::u16string kPlain = u"ab \r\n漢ｶ\xD83D\xDE00\xDC00";

// Half the texts are mostly non-kana, for the runs the engine copies in bulk.
std::u16string RandomText(QRandomGenerator& rng, int maxLength) {
    const bool mostlyPlain = rng.bounded(2) == 0;
    std::u16string s(rng.bounded(maxLength + 1), u' ');
    for (char16_t& c : s) {
        // In a mostly plain text about one unit in eight still comes from kAlphabet, which puts
        // kana and marks between the plain runs.
        const std::u16string& from = mostlyPlain && rng.bounded(8) != 0 ? kPlain : kAlphabet;
        c = from[rng.bounded(int(from.size()))];
    }
    return s;
}

std::u16string TranslateInPieces(StreamTranslator::Direction direction, std::u16string_view text,
                                 QRandomGenerator& rng) {
    StreamTranslator translator(direction);
    std::u16string out;
    // Empty pieces leave the text as it is, so the loop ends through the other three quarters of
    // the draws, which take 1 to 23 units.
    while (!text.empty()) {
        // Empty and one-unit pieces are the hard cases, so they come often.
        const std::size_t n = std::min<std::size_t>(text.size(), rng.bounded(4) == 0 ? 0 : rng.bounded(1, 24));
        translator.Feed(text.substr(0, n), out);
        text.remove_prefix(n);
    }
    translator.Finish(out);
    return out;
}

}  // namespace

class StreamTranslatorTest : public QObject {
    Q_OBJECT

private slots:
    void anySplit_givesWholeTextTranslation_data();
    void anySplit_givesWholeTextTranslation();
    void everyTwoPieceSplit_ofTrickyTexts();
    void emptyInput_givesNothing();
};

void StreamTranslatorTest::anySplit_givesWholeTextTranslation_data() {
    QTest::addColumn<bool>("forward");
    QTest::newRow("forward") << true;
    QTest::newRow("reverse") << false;
}

void StreamTranslatorTest::anySplit_givesWholeTextTranslation() {
    QFETCH(bool, forward);
    const auto direction = forward ? StreamTranslator::Direction::JB : StreamTranslator::Direction::BJ;
    const auto whole = forward ? engine::TranslateJB : engine::TranslateBJ;
    QRandomGenerator rng(527);
    for (int round = 0; round < 50000; ++round) {
        std::u16string text = RandomText(rng, 30);
        // Half the reverse rounds start from forward output, where b-row kana stand in the places
        // the forward pass gives them.
        if (!forward && rng.bounded(2)) text = engine::TranslateJB(text);
        const std::u16string pieces = TranslateInPieces(direction, text, rng);
        if (pieces != whole(text))
            QFAIL(qPrintable(QStringLiteral("round %1: \"%2\"").arg(round).arg(QString::fromStdU16String(text))));
    }
}

// Splits right between a kana and the small kana, b-row kana or marks after it.
void StreamTranslatorTest::everyTwoPieceSplit_ofTrickyTexts() {
    const std::u16string texts[] = {u"きゃ", u"かば", u"ばばば", u"ッバァ", u"カービュレーター", u"か\r\nき", u"っば", u"か",
                                    u"か\u3099\u0301ゃ", u"かは\u3099", u"ウ\u3099バ", u"か\U000E0100\u3099ば"};
    for (const std::u16string& text : texts) {
        for (bool forward : {true, false}) {
            // The reverse direction runs on the forward translation of the listed text, so the
            // cuts run over that longer or changed input.
            const std::u16string input = forward ? text : engine::TranslateJB(text);
            const std::u16string expected = forward ? engine::TranslateJB(input) : engine::TranslateBJ(input);
            // Cuts at 0 and at the full size leave one piece empty. In the last text, か, a
            // two-unit mark, U+3099 and ば make 5 units, so going forward, cut 2 splits the
            // surrogate pair.
            for (std::size_t cut = 0; cut <= input.size(); ++cut) {
                StreamTranslator t(forward ? StreamTranslator::Direction::JB : StreamTranslator::Direction::BJ);
                std::u16string out;
                t.Feed(std::u16string_view(input).substr(0, cut), out);
                t.Feed(std::u16string_view(input).substr(cut), out);
                t.Finish(out);
                QVERIFY2(out == expected, qPrintable(QString::fromStdU16String(input) + " cut at " + QString::number(cut)));
            }
        }
    }
}

void StreamTranslatorTest::emptyInput_givesNothing() {
    StreamTranslator t(StreamTranslator::Direction::JB);
    std::u16string out;
    t.Feed({}, out);
    t.Finish(out);
    QVERIFY(out.empty());
}

QTEST_GUILESS_MAIN(StreamTranslatorTest)
#include "test_stream_translator.moc"
