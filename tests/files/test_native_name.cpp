#include "files/native_name.h"

#include <QtTest>

namespace {

// A path written with "#XX" for the unit U+DC00 + 0xXX that stands for a byte.
QString Escaped(const char* path) {
    QString text = QString::fromUtf8(path);
    for (qsizetype at = text.indexOf(u'#'); at >= 0; at = text.indexOf(u'#', at + 1))
        text.replace(at, 3, QChar(char16_t(0xDC00 + text.mid(at + 1, 2).toUInt(nullptr, 16))));
    return text;
}

}  // namespace

class NativeNameTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
};

void NativeNameTest::roundTrip_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("ascii") << QByteArray("/tmp/a.txt") << QStringLiteral("/tmp/a.txt");
    QTest::newRow("utf-8") << QByteArray("/tmp/日本.txt") << QStringLiteral("/tmp/日本.txt");
    QTest::newRow("latin-1 é") << QByteArray("/tmp/caf\xE9.txt") << Escaped("/tmp/caf#E9.txt");
    QTest::newRow("shift_jis") << QByteArray("\x83\x65.txt") << Escaped("#83e.txt");
    QTest::newRow("utf-8 cut at the end") << QByteArray("a\xE3\x81") << Escaped("a#E3#81");
    QTest::newRow("encoded surrogate is bytes") << QByteArray("\xED\xB3\xA9") << Escaped("#ED#B3#A9");
}

// Every name's bytes come back as they were, and valid UTF-8 reads as its characters.
void NativeNameTest::roundTrip() {
    QFETCH(QByteArray, name);
    QFETCH(QString, path);
    QCOMPARE(files::PathFromNative(name), path);
    QCOMPARE(files::NativePath(path), name);
}

QTEST_GUILESS_MAIN(NativeNameTest)
#include "test_native_name.moc"
