#include "filter.h"
#include "charset/error.h"
#include "files/error.h"

#include <QProcess>
#include <QtEndian>
#include <QTemporaryFile>
#include <QtTest>

#include <fcntl.h>
#include <iconv.h>
#include <optional>
#include <unistd.h>

namespace {

class Collect : public cli::Sink {
public:
    void Write(QByteArrayView bytes) override { bytes_.append(bytes); }
    QByteArray bytes_;
};

// The hiragana and katakana block, where the translation inserts and drops.
bool IsKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF; }

// The one character these bytes stand for in `charset`, or nothing when they are not
// exactly one character there.
std::optional<char32_t> OneCharacter(iconv_t toUtf32, const QByteArray& bytes) {
    iconv(toUtf32, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = std::size_t(bytes.size());
    quint32 units[4];
    char* out = reinterpret_cast<char*>(units);
    std::size_t outLeft = sizeof units;
    if (iconv(toUtf32, &in, &inLeft, &out, &outLeft) == std::size_t(-1) || inLeft != 0) return std::nullopt;
    if (sizeof units - outLeft != sizeof(quint32)) return std::nullopt;
    return char32_t(qFromLittleEndian(units[0]));
}

// Every character but kana and surrogates that the system's converter writes in
// `charset`, each as it writes it; then every sequence of up to two bytes (three after
// EUC-JP's 8F) that it reads as one such character, for the characters that can be
// written in more than one way.
QByteArray EveryNonKanaCharacter(const QByteArray& charset) {
    const iconv_t cd = iconv_open(charset.constData(), "UTF-32LE");
    const iconv_t back = iconv_open("UTF-32LE", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1) || back == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (IsKana(c) || (c >= 0xD800 && c <= 0xDFFF)) continue;
        const quint32 unit = qToLittleEndian(quint32(c));
        char* in = const_cast<char*>(reinterpret_cast<const char*>(&unit));
        std::size_t inLeft = sizeof unit;
        char bytes[16];
        char* out = bytes;
        std::size_t outLeft = sizeof bytes;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != std::size_t(-1) &&
            iconv(cd, nullptr, nullptr, &out, &outLeft) != std::size_t(-1))
            all.append(bytes, qsizetype(sizeof bytes - outLeft));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    auto tryBytes = [&](QByteArray sequence) {
        if (const std::optional<char32_t> c = OneCharacter(back, sequence); c && !IsKana(*c)) all += sequence;
    };
    for (int first = 0; first < 256; ++first) {
        tryBytes(QByteArray(1, char(first)));
        for (int second = 0; second < 256; ++second) {
            const QByteArray two = QByteArray(1, char(first)) + char(second);
            tryBytes(two);
            if (first == 0x8F)
                for (int third = 0; third < 256; ++third) tryBytes(two + char(third));
        }
    }
    iconv_close(cd);
    iconv_close(back);
    return all;
}

QByteArray ThroughIconvCommand(const QByteArray& bytes, const QByteArray& charset) {
    QProcess shell;
    shell.start("sh", {"-c", QStringLiteral("iconv -f '%1' -t UTF-8 | iconv -f UTF-8 -t '%1'").arg(QString::fromLatin1(charset))});
    if (!shell.waitForStarted()) return "<no shell>";
    shell.write(bytes);
    shell.closeWriteChannel();
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0) return "<iconv failed> " + shell.readAllStandardError();
    return shell.readAllStandardOutput();
}

// The input file's bytes through the filter, written in `toCode`.
QByteArray Translated(const QByteArray& bytes, bool reverse, const QByteArray& fromCode, const QByteArray& toCode) {
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) return "<no file>";
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
    Collect sink;
    cli::Output output(toCode, sink);
    try {
        cli::TranslateStream(fd, QStringLiteral("input"), reverse, fromCode, output);
        output.Finish();
    } catch (const std::runtime_error& e) {
        sink.bytes_ += "<error> " + QByteArray(e.what());
    }
    ::close(fd);
    return sink.bytes_;
}

QByteArray ThroughFilter(const QByteArray& bytes, const QByteArray& charset, bool reverse) {
    return Translated(bytes, reverse, charset, charset);
}

QByteArray WhereTheyDiffer(const QByteArray& actual, const QByteArray& expected) {
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 8);
    return "byte " + QByteArray::number(at) + ": " + actual.mid(from, 24).toHex(' ') + " instead of " +
           expected.mid(from, 24).toHex(' ');
}

}  // namespace

// A text with no kana in it comes out of the filter exactly as the system's own
// converters give it back, whatever the locale's charset.
class CharsetRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void nonKana_comesOutAsTheSystemConvertsIt_data();
    void nonKana_comesOutAsTheSystemConvertsIt();
    void whatItWrites_readsBack_data();
    void whatItWrites_readsBack();
};

void CharsetRoundTripTest::nonKana_comesOutAsTheSystemConvertsIt_data() {
    QTest::addColumn<QByteArray>("charset");
    for (const char* charset : {"EUC-JP", "SHIFT_JIS", "CP932", "GB18030", "BIG5"}) QTest::newRow(charset) << QByteArray(charset);
}

void CharsetRoundTripTest::nonKana_comesOutAsTheSystemConvertsIt() {
    QFETCH(QByteArray, charset);
    const QByteArray input = EveryNonKanaCharacter(charset);
    QVERIFY2(input.size() > 7000, qPrintable(QString::number(input.size())));
    const QByteArray expected = ThroughIconvCommand(input, charset);
    for (bool reverse : {false, true}) {
        const QByteArray actual = ThroughFilter(input, charset, reverse);
        QVERIFY2(actual == expected, WhereTheyDiffer(actual, expected).constData());
    }
}

void CharsetRoundTripTest::whatItWrites_readsBack_data() {
    QTest::addColumn<QByteArray>("charset");
    // The charsets whose output starts with a mark of their own, or with bytes that look
    // like another's, and some without.
    for (const char* charset : {"UTF-16", "UTF-16LE", "UTF-16BE", "UTF-32", "UTF-32LE", "UTF-32BE", "UCS-4", "UCS-4LE",
                                "UCS-2", "UCS-2LE", "UTF-7", "UTF-8", "GB18030", "EUC-JP", "CP1258"})
        QTest::newRow(charset) << QByteArray(charset);
}

// mazeko-cli -t NAME | mazeko-cli -r -f NAME gives the text back, for texts that start
// with kana, with other letters or with a line break. (A U+FEFF at the very start of
// what is read is a mark, in every charset that can write one.)
void CharsetRoundTripTest::whatItWrites_readsBack() {
    QFETCH(QByteArray, charset);
    const bool wide = charset.startsWith("UTF") || charset.startsWith("UCS") || charset == "GB18030";
    QStringList texts = {QStringLiteral("Vietnam")};
    if (charset != "CP1258") texts << QStringLiteral("こんにちは、ラーメン\nabc") << QStringLiteral("\nかな");
    if (wide) texts << QStringLiteral("き\uFEFFゃ\uFEFF");
    if (wide && !charset.startsWith("UCS-2")) texts << QStringLiteral("😀か\r\n");
    for (const QString& text : texts) {
        // With a mark of its own, so that a U+FEFF the text starts with stays text.
        const QByteArray input = "\xEF\xBB\xBF" + text.toUtf8();
        const QByteArray written = Translated(input, false, "UTF-8", charset);
        QVERIFY2(!written.contains("<error>"), written.constData());
        const QByteArray back = Translated(written, true, charset, "UTF-8");
        QVERIFY2(back == text.toUtf8(), qPrintable(charset + ": " + written.toHex(' ') + " read back as " + back));
    }
}

QTEST_GUILESS_MAIN(CharsetRoundTripTest)
#include "test_charset_round_trip.moc"
