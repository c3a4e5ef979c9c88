#include "test_support.h"
#include "engine/engine.h"
#include "regex_oracle.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace test_support;

namespace {

// Rich in the characters where the rules meet: every row kana of both scripts, small kana,
// the kana outside the table, b-row kana, combining marks, line breaks and a few non-kana. No unpaired
// surrogates: QRegularExpression refuses to match in a subject that holds one.
QStringList Alphabet() {
    QStringList letters;
    const QString kana = QStringLiteral(
        "あかがさざただなはばぱまやらわぁゃゎいきぎしじちぢにひびぴみぃりうくぐすずつづぬふぶぷむゆるんぅゅ"
        "えけげせぜてでねへべぺめぇれおこごそぞとどのほぼぽもよろをぉょ");
    for (QChar c : kana) {
        letters << QString(c) << QString(QChar(c.unicode() + 0x60));
    }
    const QString extras = QStringLiteral("ぁぃぅぇぉゃゅょゎァィゥェォャュョヮっッーゐゑヰヱヴゔヵヶヷヺゝ・"
                                          "ばびぶべぼバビブベボばびぶべぼバビブベボ\r\n\r\nａa 漢ｶﾞ。");
    for (QChar c : extras) letters << QString(c);
    letters << QStringLiteral("😀");
    // Combining marks: the voicing marks (which compose with some kana), a mark of another
    // class and one outside the BMP; and the spacing voiced mark, which is no mark.
    letters << QStringLiteral("\u3099") << QStringLiteral("\u3099") << QStringLiteral("\u309A")
            << QStringLiteral("\u0301") << QStringLiteral("\U000E0100") << QStringLiteral("\u309B");
    return letters;
}

// Half the texts are mostly non-kana, so that long runs outside the kana block, which the
// engine copies in bulk, meet kana at every offset.
QString RandomText(QRandomGenerator& rng, const QStringList& alphabet, int maxLength) {
    static const QStringList plain = {"a", "b", " ", "\r", "\n", "漢", "字", "ｶ", "😀", "。", "Ａ"};
    const bool mostlyPlain = rng.bounded(2) == 0;
    QString s;
    const int n = int(rng.bounded(maxLength + 1));
    for (int i = 0; i < n; ++i) {
        const QStringList& from = mostlyPlain && rng.bounded(8) != 0 ? plain : alphabet;
        s += from[int(rng.bounded(qsizetype(from.size())))];
    }
    return s;
}

// Deletes characters while the mismatch persists, so the report shows a short input.
QString Shrink(QString input, const std::function<bool(const QString&)>& fails) {
    for (bool progress = true; progress;) {
        progress = false;
        for (qsizetype i = 0; i < input.size(); ++i) {
            QString shorter = input;
            shorter.remove(i, 1);
            if (fails(shorter)) {
                input = shorter;
                progress = true;
                break;
            }
        }
    }
    return input;
}

}  // namespace

class EngineOracle : public QObject {
    Q_OBJECT

private slots:
    void randomTexts_agreeWithPatternReplacement();
    void longTexts_agreeAcrossTheEnginesSlices();
};

void EngineOracle::randomTexts_agreeWithPatternReplacement() {
    const QStringList alphabet = Alphabet();
    const quint32 seed = qEnvironmentVariableIsSet("MAZEKO_SEED") ? quint32(qEnvironmentVariableIntValue("MAZEKO_SEED"))
                                                                   : 20120527u;
    QRandomGenerator rng(seed);
    const auto forwardFails = [](const QString& s) { return Q(engine::TranslateJB(U16(s))) != oracle::TranslateJB(s); };
    const auto reverseFails = [](const QString& s) { return Q(engine::TranslateBJ(U16(s))) != oracle::TranslateBJ(s); };
    for (int round = 0; round < 300000; ++round) {
        const QString text = RandomText(rng, alphabet, round % 2 == 0 ? 40 : 12);
        if (forwardFails(text))
            QFAIL(qPrintable(QStringLiteral("forward mismatch, seed %1 round %2, input \"%3\"")
                                 .arg(seed).arg(round).arg(Shrink(text, forwardFails))));
        if (reverseFails(text))
            QFAIL(qPrintable(QStringLiteral("reverse mismatch, seed %1 round %2, input \"%3\"")
                                 .arg(seed).arg(round).arg(Shrink(text, reverseFails))));
        // The reverse pass sees more b-row kana in forward output than in random text.
        const QString forward = oracle::TranslateJB(text);
        if (reverseFails(forward))
            QFAIL(qPrintable(QStringLiteral("reverse mismatch on forward output, seed %1 round %2, input \"%3\"")
                                 .arg(seed).arg(round).arg(Shrink(forward, reverseFails))));
    }
}

// Texts far longer than the pieces the engine works in, so that piece edges fall between a
// kana and what follows it.
void EngineOracle::longTexts_agreeAcrossTheEnginesSlices() {
    const QStringList alphabet = Alphabet();
    QRandomGenerator rng(27);
    for (int round = 0; round < 20; ++round) {
        QString text;
        while (text.size() < 30000) text += RandomText(rng, alphabet, 40);
        const QString forward = oracle::TranslateJB(text);
        QVERIFY2(Q(engine::TranslateJB(U16(text))) == forward, qPrintable(QString::number(round)));
        QVERIFY2(Q(engine::TranslateBJ(U16(forward))) == oracle::TranslateBJ(forward), qPrintable(QString::number(round)));
    }
}

QTEST_GUILESS_MAIN(EngineOracle)
#include "test_engine_oracle.moc"
