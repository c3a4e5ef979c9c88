/*
 * Checks that ToCrLf makes CR LF of each line break, be it LF, CR or CR LF, and leaves other text
 * as it is.
 */
#include "line_breaks.h"

#include <QtTest>

class FileTextTest : public QObject {
    Q_OBJECT

private slots:
    void toCrLf_data();
    void toCrLf();
};

void FileTextTest::toCrLf_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no breaks") << "abc" << "abc";
    QTest::newRow("crlf stays") << "a\r\nb\r\n" << "a\r\nb\r\n";
    QTest::newRow("lf") << "a\nb\n" << "a\r\nb\r\n";
    QTest::newRow("cr") << "a\rb\r" << "a\r\nb\r\n";
    QTest::newRow("lf cr is two") << "a\n\rb" << "a\r\n\r\nb";
    QTest::newRow("cr cr lf is two") << "a\r\r\nb" << "a\r\n\r\nb";
    // Read from the left this is LF, CR LF, CR: three breaks, so three pairs.
    QTest::newRow("mixed") << "\n\r\n\r" << "\r\n\r\n\r\n";
    // A char literal would end at the NUL, so arg puts it in.
    QTest::newRow("NUL untouched") << QString(QStringLiteral("a%1\nb")).arg(QChar(0)) << QString(QStringLiteral("a%1\r\nb")).arg(QChar(0));
}

void FileTextTest::toCrLf() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ToCrLf(in), out);
}

QTEST_GUILESS_MAIN(FileTextTest)
#include "test_file_text.moc"
