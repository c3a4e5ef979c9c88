/*
 * Checks three calculations behind a memory budget: a text is reduced to its shape, a shape to an
 * estimate of the bytes a text area needs, and a set of readings to the bytes still available.
 * Each check is table-driven: a slot ending in _data fills the rows, and the slot of the same name
 * without the suffix runs once per row. The tests build no text area and pass the readings in as
 * plain numbers.
 */
#include "memory_budget.h"

#include <QtTest>

// Lets the type travel in a QVariant, which is how Qt Test keeps the cells of a data column for
// QFETCH.
Q_DECLARE_METATYPE(MemoryReadings)

class MemoryBudgetTest : public QObject {
    Q_OBJECT

private slots:
    void shapeOf_data();
    void shapeOf();
    void estimate_coversWhatWasMeasured_data();
    void estimate_coversWhatWasMeasured();
    void available_isTheLeastLimit_data();
    void available_isTheLeastLimit();
};

void MemoryBudgetTest::shapeOf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<qint64>("longest");
    QTest::newRow("empty") << "" << qint64(0) << qint64(1) << qint64(0);
    // Units include the break, 2 + 2 + 3 = 7, but the longest line leaves it out and is 3.
    QTest::newRow("crlf counts once") << "ab\r\ncde" << qint64(7) << qint64(2) << qint64(3);
    QTest::newRow("lone cr and lf") << "a\rbb\nc" << qint64(6) << qint64(3) << qint64(2);
    QTest::newRow("paragraph separator") << QStringLiteral("abc\u2029d") << qint64(5) << qint64(2) << qint64(3);
    QTest::newRow("final break") << "abcd\r\n" << qint64(6) << qint64(2) << qint64(4);
}

void MemoryBudgetTest::shapeOf() {
    QFETCH(QString, text);
    QFETCH(qint64, units);
    QFETCH(qint64, lines);
    QFETCH(qint64, longest);
    const TextShape shape = ShapeOf(text);
    QCOMPARE(shape.units, units);
    QCOMPARE(shape.lines, lines);
    QCOMPARE(shape.longestLine, longest);
}

// What a text area took, measured (bench/README.md): the estimate must never be below it,
// or the area could run out of memory, nor far above it, or texts that fit are refused.
void MemoryBudgetTest::estimate_coversWhatWasMeasured_data() {
    QTest::addColumn<qint64>("units");
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<qint64>("longest");
    QTest::addColumn<qint64>("measured");
    QTest::newRow("manual-page corpus") << qint64(7866104) << qint64(297868) << qint64(1082) << qint64(193536) * 1024;
    QTest::newRow("one line") << qint64(7270370) << qint64(1) << qint64(7270370) << qint64(398204) * 1024;
    // Each line is the kana and a two-unit break: 2000000 * 3 = 6000000 units, and the empty line
    // after the last break makes 2000001.
    QTest::newRow("lines of one kana") << qint64(6000000) << qint64(2000001) << qint64(1) << qint64(1066892) * 1024;
    QTest::newRow("empty lines") << qint64(6000000) << qint64(3000001) << qint64(0) << qint64(1401632) * 1024;
}

void MemoryBudgetTest::estimate_coversWhatWasMeasured() {
    QFETCH(qint64, units);
    QFETCH(qint64, lines);
    QFETCH(qint64, longest);
    QFETCH(qint64, measured);
    const qint64 estimate = EstimateAreaBytes({units, lines, longest});
    QVERIFY2(estimate >= measured, qPrintable(QString::number(estimate)));
    // For the first row, 198180864 bytes measured, the estimate may reach 297271296.
    QVERIFY2(estimate <= measured * 3 / 2, qPrintable(QString::number(estimate)));
}

void MemoryBudgetTest::available_isTheLeastLimit_data() {
    QTest::addColumn<MemoryReadings>("readings");
    QTest::addColumn<qint64>("available");  // -1: nothing known
    QTest::newRow("nothing known") << MemoryReadings{} << qint64(-1);
    QTest::newRow("address space") << MemoryReadings{1000, 300, {}, {}, {}, {}, {}} << qint64(700);
    QTest::newRow("data limit is less") << MemoryReadings{1000, 300, 500, 400, {}, {}, {}} << qint64(100);
    // The first pair leaves 1000 - 300 = 700, the cgroup pair 400 - 350 = 50, and the last reading
    // counts as it stands, 900.
    QTest::newRow("cgroup is less") << MemoryReadings{1000, 300, {}, {}, 400, 350, 900} << qint64(50);
    QTest::newRow("memory available is less") << MemoryReadings{{}, {}, {}, {}, {}, {}, 20} << qint64(20);
    // 1000 - 1200 is negative; the result must be 0, which stays distinct from the -1 for nothing
    // known.
    QTest::newRow("already over a limit") << MemoryReadings{1000, 1200, {}, {}, {}, {}, 900} << qint64(0);
}

void MemoryBudgetTest::available_isTheLeastLimit() {
    QFETCH(MemoryReadings, readings);
    QFETCH(qint64, available);
    QCOMPARE(AvailableBytes(readings).value_or(-1), available);
}

QTEST_GUILESS_MAIN(MemoryBudgetTest)
#include "test_memory_budget.moc"
