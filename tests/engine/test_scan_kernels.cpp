// Every scan path this CPU has, fed random text in random pieces the way the filter feeds
// it, against the scalar scan of the whole text at once: the same bytes out, and the same
// place for an invalid sequence; and the same for UTF-16 text through the stream
// translator.
#include "engine/scan_kernels.h"
#include "engine/stream_translator.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

using engine::ScanKernel;
using engine::Utf8ScanResult;
using ScanFunction = Utf8ScanResult (*)(std::string_view, bool, char*) noexcept;

namespace {

struct Scanned {
    std::string out;
    std::optional<std::size_t> invalidAt;
    bool operator==(const Scanned&) const = default;
};

// Pieces of the given sizes (the last runs to the end); what a scan leaves unconsumed is
// given again with the next piece.
Scanned ScanInPieces(ScanFunction scan, const std::string& text, const std::vector<std::size_t>& sizes) {
    Scanned result;
    std::string pending;
    std::size_t taken = 0;  // bytes of `text` handed over so far
    std::size_t done = 0;   // bytes of `text` translated so far
    for (std::size_t k = 0; taken < text.size() || k == 0; ++k) {
        const std::size_t size = k < sizes.size() ? sizes[k] : text.size() - taken;
        pending += text.substr(taken, size);
        taken = std::min(text.size(), taken + size);
        const bool atEnd = taken == text.size();
        std::string out(2 * pending.size() + 4, '\0');
        const Utf8ScanResult r = scan(pending, atEnd, out.data());
        result.out.append(out, 0, r.written);
        done += r.consumed;
        pending.erase(0, r.consumed);
        if (r.invalid) {
            result.invalidAt = done;
            return result;
        }
        if (atEnd) break;
    }
    return result;
}

QByteArray Show(const std::string& text) { return QByteArray::fromStdString(text).toHex(' '); }

}  // namespace

class ScanKernelsTest : public QObject {
    Q_OBJECT
private slots:
    void randomText_inPieces_matchesScalarWhole_data();
    void randomText_inPieces_matchesScalarWhole();
    void randomUtf16_inPieces_matchesScalarWhole_data();
    void randomUtf16_inPieces_matchesScalarWhole();
    void everyKanaBlockCharacter_matchesScalar();
};

void ScanKernelsTest::randomText_inPieces_matchesScalarWhole_data() {
    QTest::addColumn<QStringList>("alphabet");
    QTest::addColumn<int>("invalidOneIn");  // 0: valid text only
    // Runs of b-row kana after kana that pair and after ones that do not; small kana after
    // kana that take an insertion; the edges of the kana block; ASCII stretches long enough
    // to fill whole blocks; and the sequences the vector blocks hand to the scalar steps.
    const QStringList japanese = {"か", "ば", "ば", "ビ", "ぶ", "ボ", "ゃ", "ァ", "ー", "ッ", "ん", "ヴ", "ゔ",
                                  "ゟ", "ヿ", "・", "゠", "ぁ", "漢", "字", "。", "a", "\n", "abcdefghijklmnopqrstu"};
    QTest::newRow("japanese") << japanese << 0;
    QTest::newRow("b-row runs") << QStringList{"ば", "び", "バ", "ベ", "か", "ー", "漢", "a"} << 0;
    QTest::newRow("two- and four-byte characters") << (japanese + QStringList{"é", "😀", "ß"}) << 0;
    QTest::newRow("with invalid bytes") << (japanese + QStringList{"é", "😀"}) << 400;
    // Kana with combining marks after them, of two, three and four bytes, decomposed b-row
    // kana, and kana that a voicing mark composes into others.
    QTest::newRow("combining marks") << (japanese + QStringList{"\u3099", "\u309A", "\u0301", "\u0334", "\U000E0100",
                                                                "は", "ウ", "ワ"})
                                     << 0;
}

void ScanKernelsTest::randomText_inPieces_matchesScalarWhole() {
    QFETCH(QStringList, alphabet);
    QFETCH(int, invalidOneIn);
    const std::vector<std::string> invalid = {"\xFF", "\xE3\x81", "\xC0\xAF", "\xED\xA0\x80", "\xE0\x80\x80", "\x81"};
    std::vector<std::string> pieces;
    for (const QString& piece : alphabet) pieces.push_back(piece.toStdString());
    const auto kernels = engine::AvailableScanKernels();
    QRandomGenerator rng(20261215);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int count = int(rng.bounded(1, 1200));
        for (int i = 0; i < count; ++i) {
            if (invalidOneIn && rng.bounded(invalidOneIn) == 0)
                text += invalid[rng.bounded(quint32(invalid.size()))];
            else
                text += pieces[rng.bounded(quint32(pieces.size()))];
        }
        std::vector<std::size_t> sizes;
        for (std::size_t total = 0; total < text.size();) {
            // Mostly pieces of a few blocks, sometimes tiny ones.
            const std::size_t size = rng.bounded(4) == 0 ? rng.bounded(1, 8) : rng.bounded(1, 700);
            sizes.push_back(size);
            total += size;
        }
        for (const bool forward : {true, false}) {
            const auto scanOf = [forward](const ScanKernel& k) { return forward ? k.forward : k.reverse; };
            const Scanned reference = ScanInPieces(scanOf(kernels.front()), text, {});
            for (const ScanKernel& kernel : kernels) {
                const QByteArray where = QByteArray(kernel.name.data(), qsizetype(kernel.name.size())) +
                                         (forward ? " forward: " : " reverse: ") + Show(text);
                QVERIFY2(ScanInPieces(scanOf(kernel), text, {}) == reference, where.constData());
                QVERIFY2(ScanInPieces(scanOf(kernel), text, sizes) == reference, where.constData());
            }
        }
    }
}

void ScanKernelsTest::randomUtf16_inPieces_matchesScalarWhole_data() {
    QTest::addColumn<QStringList>("alphabet");
    // As above, with unpaired surrogates and the units around the kana block; a mark early
    // in a text sends the rest of it to the scan that reads marks, so marks have a row of
    // their own.
    const QStringList japanese = {"か", "ば", "ば", "ビ", "ぶ", "ボ", "ゃ", "ァ", "ー", "ッ", "ん", "ヴ", "ゔ", "ゟ", "ヿ",
                                  "\u303F", "\u3100", "漢", "a", "\n", "\U0001F600", QString(QChar(0xD800)),
                                  QString(QChar(0xDC00)), "abcdefghijklmnopqrstuvwxyz0123456789", "は"};
    QTest::newRow("japanese") << japanese;
    QTest::newRow("combining marks") << (japanese + QStringList{"\u3099", "\u309A", "\u0301", "\U000E0100"});
}

void ScanKernelsTest::randomUtf16_inPieces_matchesScalarWhole() {
    QFETCH(QStringList, alphabet);
    std::vector<std::u16string> pieces;
    for (const QString& piece : alphabet)
        pieces.emplace_back(reinterpret_cast<const char16_t*>(piece.utf16()), std::size_t(piece.size()));
    const auto kernels = engine::AvailableScanKernels();
    using Direction = engine::StreamTranslator::Direction;
    const auto translate = [](Direction direction, const engine::ScanKernel& kernel, std::u16string_view text,
                              const std::vector<std::size_t>& sizes) {
        engine::StreamTranslator translator(direction, kernel);
        std::u16string out;
        for (std::size_t k = 0; !text.empty(); ++k) {
            const std::size_t size = k < sizes.size() ? sizes[k] : text.size();
            translator.Feed(text.substr(0, size), out);
            text.remove_prefix(std::min(size, text.size()));
        }
        translator.Finish(out);
        return out;
    };
    QRandomGenerator rng(1215);
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        const int count = int(rng.bounded(1, 800));
        for (int i = 0; i < count; ++i) text += pieces[rng.bounded(quint32(pieces.size()))];
        std::vector<std::size_t> sizes;
        for (std::size_t total = 0; total < text.size(); total += sizes.back())
            sizes.push_back(rng.bounded(4) == 0 ? rng.bounded(1, 8) : rng.bounded(1, 400));
        for (const Direction direction : {Direction::JB, Direction::BJ}) {
            const std::u16string reference = translate(direction, kernels.front(), text, {});
            for (const engine::ScanKernel& kernel : kernels) {
                const QByteArray where = QByteArray(kernel.name.data(), qsizetype(kernel.name.size())) +
                                         (direction == Direction::JB ? " forward: " : " reverse: ") +
                                         QString::fromStdU16String(text).toUtf8().toHex(' ');
                QVERIFY2(translate(direction, kernel, text, {}) == reference, where.constData());
                QVERIFY2(translate(direction, kernel, text, sizes) == reference, where.constData());
            }
        }
    }
}

// The vector paths classify the kana block by tables and ranges of their own: every
// character around it, before and after each kind of kana the rules treat apart, through
// blocks of every path, UTF-8 and UTF-16.
void ScanKernelsTest::everyKanaBlockCharacter_matchesScalar() {
    std::u16string text;
    for (char16_t c = 0x3000; c < 0x3140; ++c)
        for (const char16_t other : {u'ば', u'バ', u'ぁ', u'ァ', u'か', u'ー', c, u'a'}) text += {c, other, c};
    const std::string utf8 = QString::fromStdU16String(text).toStdString();
    const auto kernels = engine::AvailableScanKernels();
    for (const engine::ScanKernel& kernel : kernels) {
        for (const bool forward : {true, false}) {
            const auto scan = forward ? kernel.forward : kernel.reverse;
            const auto reference = forward ? kernels.front().forward : kernels.front().reverse;
            QVERIFY2(ScanInPieces(scan, utf8, {}) == ScanInPieces(reference, utf8, {}), kernel.name.data());
            const auto scan16 = forward ? kernel.forward16 : kernel.reverse16;
            const auto reference16 = forward ? kernels.front().forward16 : kernels.front().reverse16;
            std::u16string out(2 * text.size(), u'\0'), expected(2 * text.size(), u'\0');
            const auto r = scan16(text, true, out.data());
            const auto e = reference16(text, true, expected.data());
            QVERIFY2(out.substr(0, r.written) == expected.substr(0, e.written) && r.consumed == e.consumed,
                     kernel.name.data());
        }
    }
}

QTEST_GUILESS_MAIN(ScanKernelsTest)
#include "test_scan_kernels.moc"
