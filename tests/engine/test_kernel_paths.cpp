// Each vector kernel on short texts made for its blocks: one case of the rules (an
// insertion, a small kana after a kana, a run of b-row kana ...) at every position of a
// block, between fillers that the blocks take too, the text scanned whole and cut in two
// at every place around the case; each against the scalar scan. Each text is checked to
// have stayed on the kernel's blocks (their trace), so that no text tests the scalar steps
// in a kernel's name; and a kernel this CPU lacks is skipped, saying so.
#include "kernel_trace.h"

#include "engine/scan_kernels.h"

#include <QStringList>
#include <QTest>

#include <string>
#include <string_view>

using engine::detail::BlockTrace;
using engine::detail::TracedKernel;

namespace {

// The cases, each one rule of the translation in a few characters.
const QStringList kForward = {
    "か", "かか", "きゃ", "ちぇ", "キャ", "ぁぁ", "かァ", "カぁ", "ん", "ンン", "ばびぶべぼ", "かった", "っか", "ッカ",
    "ーか", "ラーメン", "ゐゑを", "ヰヱヲ", "ヴァ", "ゔ", "ヵヶか", "ヷヸ", "ゝゞ", "ゃ", "か漢", "漢か", "かa", "aか",
    "か。", "ファミリー", "ティー", "ウィ", "ヮ", "ゎわ", "ぉょ", "でんわ", "カービュレーター", "ｶﾀｶﾅ", "ＡＢＣか",
};
const QStringList kReverse = {
    "かば", "ばば", "ばばば", "ばばばば", "ばばばばば", "かバ", "カび", "ーば", "っば", "ッバ", "ゐび", "ヴバ", "ゔば",
    "ヵバ", "ヺバ", "ゝば", "aば", "ばか", "かばばば", "きゃば", "漢ば", "。ば", "ラバーメベンブ", "ぼぼぼぼぼぼ", "かばかば",
    "んぶ", "ンブンブ", "ばaば", "ぁば", "ァバ", "ｶﾊﾞ", "カバービュブレベータバー",
};
// Only in UTF-16 do characters beyond the BMP stay on the blocks.
const QStringList kBeyondTheBmp = {"か😀", "😀か", "か𠮷", "か😀ば", "😀ば", "かば𠮷"};
// A mark after a kana, which the blocks must see and hand on.
const QStringList kMarks = {"か\u3099", "は\u309A", "か\u0301", "ば\u3099ば", "ウ\u3099", "か\u20DD", "かば\u3099"};

// The kernel named, if this build has it and this CPU can run it; else why not.
const TracedKernel* KernelToTest(const QString& name, QByteArray& whyNot) {
    for (const TracedKernel& kernel : engine::detail::TracedKernels()) {
        if (QString::fromLatin1(kernel.name.data(), qsizetype(kernel.name.size())) != name) continue;
        if (engine::FindScanKernel(kernel.name)) return &kernel;
        whyNot = "this CPU cannot run " + name.toLatin1();
        return nullptr;
    }
    whyNot = "this build has no kernel " + name.toLatin1();
    return nullptr;
}

// ASCII, or ASCII and kanji: text the blocks take without a rule.
QString Filler(qsizetype units, bool kanji) {
    QString filler;
    for (qsizetype i = 0; i < units; ++i) filler += kanji && i % 3 == 1 ? QChar(u'漢') : QChar(char16_t(u'a' + i % 26));
    return filler;
}

template <typename Char>
std::basic_string<Char> Encoded(const QString& text) {
    if constexpr (sizeof(Char) == 1)
        return text.toStdString();
    else
        return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// `text` cut in two at `cut` and scanned piece by piece, as the filter and the stream
// translator feed it: what a piece leaves unconsumed is given again with the next.
template <typename Char, typename Scan>
std::basic_string<Char> InTwo(Scan scan, const std::basic_string<Char>& text, std::size_t cut) {
    std::basic_string<Char> out, pending;
    for (const bool last : {false, true}) {
        pending += last ? text.substr(cut) : text.substr(0, cut);
        std::basic_string<Char> buffer(2 * pending.size() + 4, Char{});
        const auto r = scan(std::basic_string_view<Char>(pending), last, buffer.data());
        out.append(buffer, 0, r.written);
        pending.erase(0, r.consumed);
    }
    return out;
}

// Every case at every position of a block (`block` units), among fillers of ASCII and
// of kanji: the kernel's output and the scalar scan's, whole and cut in two around the
// case, and the trace of the whole.
template <typename Char, typename Traced, typename Reference>
void CheckCases(const QString& kernel, Traced traced, Reference reference, const QStringList& cases,
                std::size_t block) {
    const auto scan = [traced](std::basic_string_view<Char> text, bool atEnd, Char* out) noexcept {
        return traced(text, atEnd, out, nullptr);
    };
    for (const QString& rule : cases) {
        const bool mark = kMarks.contains(rule);
        const std::basic_string<Char> pattern = Encoded<Char>(rule);
        for (const bool kanji : {false, true}) {
            for (std::size_t at = 0; at < block; ++at) {
                // Two blocks before the case, and three after it, so that the loop takes it.
                const std::basic_string<Char> before = Encoded<Char>(Filler(qsizetype(2 * block + at), false));
                const std::basic_string<Char> text =
                    before + pattern + Encoded<Char>(Filler(qsizetype(3 * block), kanji));
                const QByteArray where = (kernel + ": " + rule).toUtf8() + " at " + QByteArray::number(qulonglong(at)) +
                                         (kanji ? ", kanji after" : "");
                BlockTrace trace;
                std::basic_string<Char> out(2 * text.size() + 4, Char{}), expected(2 * text.size() + 4, Char{});
                const auto r = traced(text, true, out.data(), &trace);
                const auto e = reference(text, true, expected.data());
                expected.resize(e.written);
                QVERIFY2(out.substr(0, r.written) == expected && r.consumed == e.consumed, where.constData());
                if (mark) {
                    QVERIFY2(trace.marks, (where + ": the blocks took a mark after a kana").constData());
                    continue;
                }
                QVERIFY2(trace.scalarBlocks == 0 && !trace.marks && trace.loopEnd >= before.size() + pattern.size() + 2,
                         (where + ": left the blocks").constData());
                for (std::size_t cut = before.size() - 2; cut <= before.size() + pattern.size() + 2; ++cut)
                    QVERIFY2(InTwo(scan, text, cut) == expected,
                             (where + ", cut at " + QByteArray::number(qulonglong(cut))).constData());
            }
        }
    }
}

}  // namespace

class KernelPathsTest : public QObject {
    Q_OBJECT
private slots:
    void utf8_data() { kernels(); }
    void utf8();
    void utf16_data() { kernels(); }
    void utf16();

private:
    void kernels();
};

void KernelPathsTest::kernels() {
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<bool>("forward");
    for (const char* kernel : {"avx2", "avx512vbmi2"}) {
        QTest::addRow("%s forward", kernel) << QString::fromLatin1(kernel) << true;
        QTest::addRow("%s reverse", kernel) << QString::fromLatin1(kernel) << false;
    }
}

// UTF-8 blocks of 64 bytes, the filter's.
void KernelPathsTest::utf8() {
    QFETCH(QString, kernel);
    QFETCH(bool, forward);
    QByteArray whyNot;
    const TracedKernel* traced = KernelToTest(kernel, whyNot);
    if (!traced) QSKIP(whyNot.constData());
    const engine::ScanKernel& scalar = engine::AvailableScanKernels().front();
    CheckCases<char>(kernel, forward ? traced->forward : traced->reverse, forward ? scalar.forward : scalar.reverse,
                     (forward ? kForward : kReverse) + kMarks, 64);
}

// UTF-16 blocks of 32 units, the window's.
void KernelPathsTest::utf16() {
    QFETCH(QString, kernel);
    QFETCH(bool, forward);
    QByteArray whyNot;
    const TracedKernel* traced = KernelToTest(kernel, whyNot);
    if (!traced) QSKIP(whyNot.constData());
    const engine::ScanKernel& scalar = engine::AvailableScanKernels().front();
    CheckCases<char16_t>(kernel, forward ? traced->forward16 : traced->reverse16,
                         forward ? scalar.forward16 : scalar.reverse16,
                         (forward ? kForward : kReverse) + kBeyondTheBmp + kMarks, 32);
}

QTEST_GUILESS_MAIN(KernelPathsTest)
#include "test_kernel_paths.moc"
