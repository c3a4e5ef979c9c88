/*
 * Checks ComputeWindowLayout, which turns the window's outer height into two area heights and a
 * top shared by three buttons, against a table that goes down to 0.
 */
#include "window_layout.h"

#include <QtTest>

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void outerHeight_givesHeightsAndTops_data();
    void outerHeight_givesHeightsAndTops();
};

// All rows fit in = (outer - 90) / 2, out = in - 1 and top = (outer - 82) / 2 in integer division:
// 480 gives 195, 194 and 199.
void WindowLayoutTest::outerHeight_givesHeightsAndTops_data() {
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("top");
    QTest::newRow("480") << 480 << 195 << 194 << 199;
    QTest::newRow("481 drops the half") << 481 << 195 << 194 << 199;
    QTest::newRow("479") << 479 << 194 << 193 << 198;
    QTest::newRow("600") << 600 << 255 << 254 << 259;
    QTest::newRow("768") << 768 << 339 << 338 << 343;
    QTest::newRow("93 output area zero") << 93 << 1 << 0 << 5;
    QTest::newRow("90") << 90 << 0 << -1 << 4;
    // -1 / 2 is 0, where rounding down would give -1. top is 7 / 2 = 3 and not in + 4, so it needs
    // its own division.
    QTest::newRow("89 truncates toward zero") << 89 << 0 << -1 << 3;
    QTest::newRow("88") << 88 << -1 << -2 << 3;
    QTest::newRow("80 buttons above the top") << 80 << -5 << -6 << -1;
    QTest::newRow("38") << 38 << -26 << -27 << -22;
    QTest::newRow("0") << 0 << -45 << -46 << -41;
}

void WindowLayoutTest::outerHeight_givesHeightsAndTops() {
    QFETCH(int, outer);
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, top);
    const WindowLayout layout = ComputeWindowLayout(outer);
    QCOMPARE(layout.memoInHeight, in);
    QCOMPARE(layout.memoOutHeight, out);
    QCOMPARE(layout.buttonJBTop, top);
    QCOMPARE(layout.buttonBJTop, top);
    QCOMPARE(layout.buttonExcTop, top);
}

QTEST_GUILESS_MAIN(WindowLayoutTest)
#include "test_window_layout.moc"
