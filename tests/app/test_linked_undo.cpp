/*
 * Checks which areas an undo or a redo should act on, given the steps made so far and where the
 * focus is. Each row is a short script of events; targets replays it on a fresh LinkedUndo through
 * Added, Undone and Redone, then asks once for both targets without changing anything further. The
 * two halves of a swap move together only while both are next in line in their areas.
 */
#include "linked_undo.h"

#include <QtTest>

using Area = LinkedUndo::Area;
using Focus = LinkedUndo::Focus;

class LinkedUndoTest : public QObject {
    Q_OBJECT

private slots:
    void targets_data();
    void targets();
};

void LinkedUndoTest::targets_data() {
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QString>("redo");
    // +I / +O: the user's own step in an area; +I1 / +O1: a step of replacement 1 (a swap
    // adds +I1 +O1); -I / -O: undone there; =I / =O: redone there. Targets: "", "I", "O", "IO".
    const int in = int(Focus::In), out = int(Focus::Out), button = int(Focus::Elsewhere);
    QTest::newRow("nothing yet") << "" << button << "" << "";
    QTest::newRow("own typing stays in its area") << "+I +O" << in << "I" << "";
    QTest::newRow("translation, from a button") << "+I +O1" << button << "O" << "";
    QTest::newRow("translation undone, redo from a button") << "+I +O1 -O" << button << "" << "O";
    QTest::newRow("swap from the upper area") << "+I1 +O1" << in << "IO" << "";
    QTest::newRow("swap from a button") << "+I1 +O1" << button << "IO" << "";
    QTest::newRow("swap undone, redo from the lower area") << "+I1 +O1 -I -O" << out << "" << "IO";
    QTest::newRow("typing on one half parts them") << "+I1 +O1 +O" << in << "I" << "";
    // The upper area's newest step is the user's own, which a button does not undo; the lower
    // area's newest is still the swap's.
    QTest::newRow("a button then finds the half still on top") << "+I1 +O1 +I" << button << "O" << "";
    QTest::newRow("typing undone joins them again") << "+I1 +O1 +O -O" << in << "IO" << "";
    // The new step clears what the lower area could redo, so only the upper half of the swap is
    // left.
    QTest::newRow("a new step drops the half to redo") << "+I1 +O1 -I -O +O" << in << "" << "I";
    QTest::newRow("swap that changed one area") << "+I +O2" << out << "O" << "";
    QTest::newRow("a translation over a swap parts it") << "+I1 +O1 +O2" << in << "I" << "";
}

void LinkedUndoTest::targets() {
    QFETCH(QString, events);
    QFETCH(int, focus);
    QFETCH(QString, undo);
    QFETCH(QString, redo);
    LinkedUndo links;
    QHash<QChar, LinkedUndo::Replacement> numbers;
    for (const QString& event : events.split(' ', Qt::SkipEmptyParts)) {
        const Area area = event[1] == 'I' ? Area::In : Area::Out;
        if (event[0] == '-') {
            links.Undone(area);
        } else if (event[0] == '=') {
            links.Redone(area);
        } else if (event.size() == 2) {
            links.Added(area, 0);
        } else {
            // The digit is only a label within the row: its first use draws a number from
            // NewReplacement and later uses share it, which ties +I1 to +O1. The user's own steps
            // pass 0 instead.
            if (!numbers.contains(event[2])) numbers.insert(event[2], links.NewReplacement());
            links.Added(area, numbers.value(event[2]));
        }
    }
    const auto shown = [](LinkedUndo::Areas areas) {
        return QString(areas.in ? "I" : "") + QString(areas.out ? "O" : "");
    };
    QCOMPARE(shown(links.UndoTargets(Focus(focus))), undo);
    QCOMPARE(shown(links.RedoTargets(Focus(focus))), redo);
}

QTEST_GUILESS_MAIN(LinkedUndoTest)
#include "test_linked_undo.moc"
