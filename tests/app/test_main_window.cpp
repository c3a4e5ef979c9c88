/*
 * Drives a real TForm1 window with clicks, keys, input method events and context menus, and checks
 * the texts, undo steps, layout and messages that come of it. init builds and activates a new
 * window for each test or data row, and cleanup destroys it. Failures are collected in errors_, so
 * many tests end by checking that it is empty. Memo texts are written and read with CR LF, while
 * caret positions count a line break as one character. Changes made from a menu are awaited, as
 * they need not have happened when trigger returns.
 */
#include "error_box.h"
#include "fonts.h"
#include "main_window.h"
#include "memo_edit.h"
#include "memo_text.h"
#include "memory_budget.h"
#include "test_support.h"
#include "tool_tip.h"
#include "window_layout.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QToolTip>
#include <QtTest>

#include <memory>
#include <optional>
#include <new>
#include <stdexcept>

using test_support::WriteBytes;

namespace {

// Japanese arrives through the input method, as a committed string.
void TypeText(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    // Delivered directly and at once: the text is in place when this returns, and the widget gets
    // it whether or not it has the focus.
    QApplication::sendEvent(widget, &event);
}

// Memo_In's context menu, opened as the menu key opens it.
QMenu* OpenContextMenu(MemoEdit& memo) {
    const QPoint position(10, 10);
    // The reason given matters: a Keyboard event asks about the word at the caret, whereas a Mouse
    // event, as in rechoice_mouseMeansTheCharacterUnderThePointer, asks about the character at the
    // given point.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, position, memo.viewport()->mapToGlobal(position));
    QApplication::sendEvent(memo.viewport(), &event);
    // The menu is still open here and its actions can be used. Null if no menu came up, so callers
    // check the result before they use it.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The readings the context menu at `caret` offers for a word (opened as the menu key
// opens it), in order; the menu stays open.
QMenu* MenuAt(MemoEdit& memo, int caret) {
    QTextCursor cursor = memo.textCursor();
    // Moving without KeepAnchor also drops a selection, so the menu is about one word. Positions
    // count a line break once: in とうきょう, line break, きょうははれ the second line starts at 6, and caret
    // 7 stands after its き.
    cursor.setPosition(caret);
    memo.setTextCursor(cursor);
    return OpenContextMenu(memo);
}

// Ctrl+Z in Memo_In, once the window is active again after a menu: the window's shortcut
// takes it.
void UndoInMemoIn(TForm1& form) {
    form.activateWindow();
    // A key sent before the window is active again would not reach its shortcut, so the wait has
    // to come before the key.
    QTRY_VERIFY(form.isActiveWindow());
    form.Memo_In->setFocus();
    QTest::keyClick(form.Memo_In, Qt::Key_Z, Qt::ControlModifier);
}

// Memo_In holding `text`, 漢字をかなに from its context menu, as a user does it.
void ReadKanji(TForm1& form, const QString& text, const QString& read) {
    WriteMemoText(*form.Memo_In, text);
    QMenu* menu = OpenContextMenu(*form.Memo_In);
    QVERIFY(menu);
    form.K1->trigger();
    menu->close();
    // The wait runs the event loop until the reading has replaced the text or the time is up. A
    // check that fails in this helper marks the test as failed but returns only to the caller.
    QTRY_COMPARE(ReadMemoText(*form.Memo_In), read);
}

// Collects the readings in menu order, so index 0 is the one offered first. They come from the
// item's data, since the text shown also carries an access key, such as "&1 " before the first
// reading.
QStringList Offered(const QMenu& menu) {
    QStringList readings;
    for (const QAction* item : menu.actions())
        if (item->objectName() == QLatin1String("reading-candidate")) readings << item->data().toString();
    return readings;
}

// Finds an item by its object name. The candidates all share one name, so for them `reading` picks
// the one whose data matches; without it the first item of that name is returned. Null means there
// is none, which tests also use to check that an item is absent.
QAction* Item(const QMenu& menu, const char* name, const QString& reading = {}) {
    for (QAction* item : menu.actions())
        if (item->objectName() == QLatin1String(name) && (reading.isEmpty() || item->data().toString() == reading))
            return item;
    return nullptr;
}

}  // namespace

// Qt Test runs init and cleanup around each test, and again around each row of a test that has a
// _data partner, so no row sees texts, undo steps or messages left by another.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void design_controlsCaptionsAndOrder();
    void design_menuCaptions();
    void design_fontsResolveToJapaneseFonts();
    void firstActivation_focusesInputArea();
    void resize_appliesRuleToOuterHeight_data();
    void resize_appliesRuleToOuterHeight();

    void memoText_keepsEveryCharacter_data();
    void memoText_keepsEveryCharacter();
    void memoText_equalTextLeavesCaretAndSelection();

    void translate_forwardThenBack();
    void translate_replacesEditsAndNeverTouchesInput();
    void translate_secondPressLeavesOutputUntouched();
    void swap_exchangesAndTwiceRestores();
    void swap_sameTextRewritesNeither();
    void swap_memoryRunsOutDuringIt_bothOrNeither_data();
    void swap_memoryRunsOutDuringIt_bothOrNeither();

    void failure_showsMessageAndKeepsTexts_data();
    void failure_showsMessageAndKeepsTexts();
    void errorBoxText_appendsFullStop_data();
    void errorBoxText_appendsFullStop();
    void errorBox_hasCaptionStopIconAndOk();

    void errorBox_wrapsLongPath();
    void exit_closesWindow();

    void keys_enterMakesLineBreak_data();
    void keys_enterMakesLineBreak();
    void keys_enterPressesFocusedButton_data();
    void keys_enterPressesFocusedButton();
    void busyPointer_duringWorkAndRestoredAfterFailure();
    void undo_whereTheUserIs_data();
    void undo_whereTheUserIs();
    void kanaItem_readsSelectionAsOneEdit();
    void kanaItem_disabledWithoutDictionary();
    void rechoice_readWordOffersItsOtherReadings();
    void rechoice_typingEndsTheMemory();
    void rechoice_kanjiWordBeforeReading();
    void keys_translateAndSwapFromAnywhere_data();
    void keys_translateAndSwapFromAnywhere();
    void follow_keepsOutputTranslatedWhileTyping_data();
    void follow_keepsOutputTranslatedWhileTyping();
    void follow_offByDefault_andButtonsStillOneStep();
    void kanjiToo_readsIntoOutputOnly();
    void kanjiToo_withoutDictionary_disabledNamingPackage();
    void rechoice_forgetsOnLoadAndSwap_data();
    void rechoice_forgetsOnLoadAndSwap();
    void rechoice_typedReadingIsOneLine_data();
    void rechoice_typedReadingIsOneLine();
    void rechoice_mouseMeansTheCharacterUnderThePointer();
    void rechoice_chosenReadingFirstForTheSameKanji();
    void kanaItem_eachMenuItsOwn();

private:
    // Owns the window under test. Helpers and menus hold plain pointers into it, which are good
    // only until cleanup.
    std::unique_ptr<TForm1> form_;
    // Messages from the window, oldest first. The reporter set in init appends to it, so a test
    // can check both how many failures were reported and what they said.
    QStringList errors_;
};

void MainWindowTest::init() {
    // Comes before the window is built, so that the fonts of its controls can resolve to the
    // Japanese families that design_fontsResolveToJapaneseFonts looks for.
    RegisterFontSubstitutes();
    form_ = std::make_unique<TForm1>();
    errors_.clear();
    form_->setErrorReporter([this](const QString& m) { errors_ << m; });
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Keys go where the focus is, which a real window manager gives only once it has
    // activated the window.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Without this, init would build the next TForm1 while the previous one was still alive, since the
// new object is made before the pointer lets go of the old one. It also destroys the last window
// while the application still exists.
void MainWindowTest::cleanup() { form_.reset(); }

void MainWindowTest::design_controlsCaptionsAndOrder() {
    TForm1& f = *form_;
    QCOMPARE(f.windowTitle(), QStringLiteral("マゼコ"));
    // The size is that of the central widget, so neither the menu bar nor the window frame counts
    // towards 764 by 421.
    QCOMPARE(f.centralWidget()->width(), 764);
    QCOMPARE(f.centralWidget()->height(), 421);
    // The global Form1 must point to the window that now exists, not to one from an earlier test.
    QCOMPARE(Form1, &f);

    // Left edges and widths leave gaps between the buttons: Button_JB covers 8 to 161, Button_BJ
    // 201 to 362 and Button_Exc 392 to 467.
    const struct { QPushButton* button; const char* name; QString caption; int left, width; } buttons[] = {
        {f.Button_Exc, "Button_Exc", "↓↑", 392, 75},
        {f.Button_JB, "Button_JB", "日本語→モニョ語", 8, 153},
        {f.Button_BJ, "Button_BJ", "モニョ語→日本語", 201, 161},
    };
    for (const auto& b : buttons) {
        // The object names are checked too, because keys_enterPressesFocusedButton looks its
        // buttons up by name.
        QCOMPARE(f.findChild<QPushButton*>(b.name), b.button);
        QCOMPARE(b.button->text(), b.caption);
        QCOMPARE(b.button->x(), b.left);
        QCOMPARE(b.button->width(), b.width);
        QCOMPARE(b.button->height(), 25);
        QVERIFY(!b.button->isDefault() && !b.button->autoDefault());
        QVERIFY(b.button->toolTip().isEmpty());
    }
    for (MemoEdit* memo : {f.Memo_In, f.Memo_Out}) {
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Tab must leave the area instead of typing a tab character; the focus order checked below
        // depends on it.
        QVERIFY(memo->tabChangesFocus());
        QVERIFY(!memo->isReadOnly());
        QVERIFY(memo->toPlainText().isEmpty());
        QCOMPARE(memo->x(), 0);
        QCOMPARE(memo->width(), 764);
    }
    QCOMPARE(f.Memo_In->y(), 0);
    QCOMPARE(f.Memo_Out->y() + f.Memo_Out->height(), 421);

    const QWidget* expectedOrder[] = {f.Memo_In,   f.Memo_Out,       f.Button_Exc,  f.Button_JB,
                                      f.Button_BJ, f.CheckBox_Kanji, f.Button_Speak};
    // Seven controls make six neighbouring pairs, so the loop ends with i = 5, which compares the
    // sixth control with the seventh.
    for (int i = 0; i + 1 < 7; ++i) {
        // The focus chain also holds widgets that take no focus. They are passed over, as Tab does
        // not stop on them, so only the order the user meets is compared.
        QWidget* next = expectedOrder[i]->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
        QCOMPARE(next, expectedOrder[i + 1]);
    }
}

void MainWindowTest::design_menuCaptions() {
    TForm1& f = *form_;
    QCOMPARE(f.File1->title(), QStringLiteral("ファイル(&F)"));
    QCOMPARE(f.Open1->text(), QStringLiteral("開く(&O)..."));
    QCOMPARE(f.SaveAs1->text(), QStringLiteral("結果を保存(&S)..."));
    QVERIFY(f.N1->isSeparator());
    QCOMPARE(f.Exit1->text(), QStringLiteral("終了(&X)"));
    QCOMPARE(f.V1->text(), QStringLiteral("バージョン情報(&V)"));
    // V1 is a plain command on the menu bar. That is why the bar's list below has the menuAction
    // of File1 and of T1, but V1 itself.
    QVERIFY(!f.V1->menu());
    const QList<QAction*> fileItems = f.File1->actions();
    // Compares the actions themselves in order, so an item that is added, lost or moved fails here
    // even if the captions are right.
    QCOMPARE(fileItems, (QList<QAction*>{f.Open1, f.SaveAs1, f.N1, f.Exit1}));
    QCOMPARE(f.MainMenu1->actions(), (QList<QAction*>{f.File1->menuAction(), f.T1->menuAction(), f.V1}));
    for (QAction* a : {f.Open1, f.SaveAs1, f.Exit1, f.V1}) QVERIFY(a->shortcut().isEmpty());
    // The translation's menu lists the buttons' commands with their keys.
    QCOMPARE(f.T1->title(), QStringLiteral("翻訳(&T)"));
    QCOMPARE(f.T1->actions(), (QList<QAction*>{f.J1, f.B1, f.E1, f.N2, f.K2, f.A1, f.N3, f.R1}));
    QCOMPARE(f.J1->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_Return));
    QCOMPARE(f.B1->shortcut(), QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Return));
    QCOMPARE(f.E1->shortcut(), QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_X));
    QCOMPARE(f.R1->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_R));
    QVERIFY(f.K2->isCheckable() && f.A1->isCheckable());
}

void MainWindowTest::design_fontsResolveToJapaneseFonts() {
    // QFontInfo tells which font was really matched, not which was asked for, so a machine without
    // the Japanese fonts fails here instead of passing on the requested name.
    const QFontInfo sans(form_->Button_JB->font());
    const QFontInfo mono(form_->Memo_In->font());
    QVERIFY2(sans.family().contains(QStringLiteral("CJK JP")), qPrintable(sans.family()));
    QVERIFY2(mono.family().contains(QStringLiteral("Mono CJK JP")), qPrintable(mono.family()));
    // pixelSize gives the size as it was set, and -1 for a font set in points, so this also shows
    // that the size is fixed in pixels.
    QCOMPARE(form_->Memo_In->font().pixelSize(), 13);
    QCOMPARE(form_->Button_JB->font().pixelSize(), 13);
}

void MainWindowTest::firstActivation_focusesInputArea() {
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // Nothing here sets the focus: the window has to give it to the upper area by itself. It may
    // arrive a little after the activation, hence the wait.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->Memo_In));
}

void MainWindowTest::resize_appliesRuleToOuterHeight_data() {
    QTest::addColumn<int>("clientHeight");
    QTest::newRow("design") << 421;
    QTest::newRow("tall") << 700;
    QTest::newRow("odd") << 500;
    // Far too low for the controls: this row covers the case where the rule leaves an area no
    // height at all.
    QTest::newRow("tiny") << 10;
}

void MainWindowTest::resize_appliesRuleToOuterHeight() {
    QFETCH(int, clientHeight);
    TForm1& f = *form_;
    // The menu bar takes its height from the window's, so it is added to leave the central widget
    // exactly clientHeight, for instance 421 in the first row.
    f.resize(764, clientHeight + f.MainMenu1->height());
    QTRY_COMPARE(f.centralWidget()->height(), clientHeight);
    // Read only after the new size has arrived. The frame counts here, so this is more than the
    // height set above wherever the window manager draws a title bar.
    const int outer = f.frameGeometry().height();
    const WindowLayout expected = ComputeWindowLayout(outer);
    // A widget cannot have a negative height, so a negative result of the rule counts as 0.
    QCOMPARE(f.Memo_In->height(), std::max(0, expected.memoInHeight));
    QCOMPARE(f.Memo_Out->height(), std::max(0, expected.memoOutHeight));
    QCOMPARE(f.Memo_Out->y() + f.Memo_Out->height(), clientHeight);
    QCOMPARE(f.Button_JB->y(), expected.buttonJBTop);
    QCOMPARE(f.Button_BJ->y(), expected.buttonBJTop);
    QCOMPARE(f.Button_Exc->y(), expected.buttonExcTop);
    QCOMPARE(f.Button_Exc->x(), 392);
    // The controls after the buttons keep to their row, each whole and apart.
    for (QWidget* after : {static_cast<QWidget*>(f.CheckBox_Kanji), static_cast<QWidget*>(f.Button_Speak)})
        QCOMPARE(after->y(), expected.buttonExcTop);
    // right() is the last pixel inside a rectangle, left + width - 1: for a button at 392 that is
    // 75 wide it is 466. The check box may therefore start at 467, touching but not overlapping.
    QVERIFY(f.CheckBox_Kanji->x() > f.Button_Exc->geometry().right());
    QVERIFY(f.CheckBox_Kanji->width() >= f.CheckBox_Kanji->sizeHint().width());
    QVERIFY(f.Button_Speak->x() > f.CheckBox_Kanji->geometry().right());
    QVERIFY(f.Button_Speak->geometry().right() < 764);
}

void MainWindowTest::memoText_keepsEveryCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("lines") << QStringLiteral("一\r\n二\r\n\r\n三");
    QTest::newRow("final line break") << QStringLiteral("a\r\n");
    QTest::newRow("only breaks") << QStringLiteral("\r\n\r\n");
    // QTextDocument::toPlainText turns U+00A0 into an ordinary blank and U+2028 into a line feed.
    // This row and the line separator row would fail if the memo were read that way.
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b\u00A0");
    QTest::newRow("tab and ideographic space") << QStringLiteral("\tか\u3000き");
    QTest::newRow("NUL") << QString(QStringLiteral("a%1b")).arg(QChar(0));
    QTest::newRow("line separator") << QStringLiteral("a\u2028b");
    QTest::newRow("non-BMP") << QStringLiteral("😀𠮷");
    // Halves of surrogate pairs standing alone are not valid Unicode, and a detour through UTF-8
    // would replace them. The text has to pass as plain UTF-16 units.
    QTest::newRow("unpaired surrogates") << QString(QStringLiteral("x%1y%2")).arg(QChar(0xD800), QChar(0xDC00));
    // One break at the start and two in each of the 3000 repeats make 6001 breaks, with empty
    // lines throughout and a last line that has no break after it.
    QTest::newRow("thousands of lines") << QStringLiteral("\r\n") + QStringLiteral("行\r\n\r\n").repeated(3000) + "末";
}

void MainWindowTest::memoText_keepsEveryCharacter() {
    QFETCH(QString, text);
    MemoEdit& memo = *form_->Memo_In;
    WriteMemoText(memo, text);
    QCOMPARE(ReadMemoText(memo), text);
    // Written again, the same text is recognised and leaves the area untouched.
    const int steps = memo.document()->availableUndoSteps();
    WriteMemoText(memo, text);
    QCOMPARE(memo.document()->availableUndoSteps(), steps);
}

void MainWindowTest::memoText_equalTextLeavesCaretAndSelection() {
    MemoEdit& memo = *form_->Memo_Out;
    WriteMemoText(memo, QStringLiteral("abc\r\ndef"));
    QTextCursor cursor = memo.textCursor();
    // The selection runs from 1 to 6, from before b to after e, with the line break counting once.
    // Anchor and position are checked apart, so a selection that came back the other way round
    // would fail.
    cursor.setPosition(1);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    WriteMemoText(memo, QStringLiteral("abc\r\ndef"));
    QCOMPARE(memo.textCursor().anchor(), 1);
    QCOMPARE(memo.textCursor().position(), 6);
    // Now the text differs and is really replaced, which drops the selection. This shows that it
    // was kept above because the texts were equal.
    WriteMemoText(memo, QStringLiteral("abc\r\nxyz"));
    QVERIFY(!memo.textCursor().hasSelection());
}

void MainWindowTest::translate_forwardThenBack() {
    TForm1& f = *form_;
    f.Memo_In->setFocus();
    TypeText(f.Memo_In, QStringLiteral("こんにちは"));
    QTest::keyClick(f.Memo_In, Qt::Key_Return);
    TypeText(f.Memo_In, QStringLiteral("ラーメン"));
    QTest::mouseClick(f.Button_JB, Qt::LeftButton);
    // A kana is followed by the b-row kana of its vowel, so こ gives こぼ and に gives にび; ん gives んぶ,
    // and the long mark ー stays without one, so ラー gives ラバー.
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("こぼんぶにびちびはば\r\nラバーメベンブ"));
    // Translation reads the upper area, so the result has to be moved up before Button_BJ can turn
    // it back.
    QTest::mouseClick(f.Button_Exc, Qt::LeftButton);
    QTest::mouseClick(f.Button_BJ, Qt::LeftButton);
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("こんにちは\r\nラーメン"));
    QVERIFY(errors_.isEmpty());
}

void MainWindowTest::translate_replacesEditsAndNeverTouchesInput() {
    TForm1& f = *form_;
    // An empty input is a case of its own: the translation is empty too and must still replace the
    // user's edit below.
    for (const QString& input : {QString(), QStringLiteral("か")}) {
        WriteMemoText(*f.Memo_In, input);
        WriteMemoText(*f.Memo_Out, QStringLiteral("user's own edit"));
        // The revision grows with a change to the document even if the text ends up the same, so
        // an equal number after both presses proves that the input was not rewritten.
        const int revision = f.Memo_In->document()->revision();
        f.Button_JB->click();
        QCOMPARE(ReadMemoText(*f.Memo_Out), input.isEmpty() ? QString() : QStringLiteral("かば"));
        f.Button_BJ->click();
        QCOMPARE(ReadMemoText(*f.Memo_In), input);
        QCOMPARE(f.Memo_In->document()->revision(), revision);
    }
}

void MainWindowTest::translate_secondPressLeavesOutputUntouched() {
    TForm1& f = *form_;
    WriteMemoText(*f.Memo_In, QStringLiteral("かきくけこ\r\nさしすせそ"));
    f.Button_JB->click();
    QTextCursor cursor = f.Memo_Out->textCursor();
    // The caret marks whether the output is rewritten: a replaced text would not keep it at 3. The
    // revision shows in addition that the second press leaves nothing to undo.
    cursor.setPosition(3);
    f.Memo_Out->setTextCursor(cursor);
    const int revision = f.Memo_Out->document()->revision();
    f.Button_JB->click();
    QCOMPARE(f.Memo_Out->textCursor().position(), 3);
    QCOMPARE(f.Memo_Out->document()->revision(), revision);
}

void MainWindowTest::swap_exchangesAndTwiceRestores() {
    TForm1& f = *form_;
    // Only one text ends in a line break, so a swap that lost or added one at the end would show
    // up here.
    WriteMemoText(*f.Memo_In, QStringLiteral("上\r\n"));
    WriteMemoText(*f.Memo_Out, QStringLiteral("下"));
    f.Button_Exc->click();
    QCOMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("下"));
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("上\r\n"));
    f.Button_Exc->click();
    QCOMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("上\r\n"));
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("下"));
}

void MainWindowTest::swap_sameTextRewritesNeither() {
    TForm1& f = *form_;
    WriteMemoText(*f.Memo_In, QStringLiteral("同じ"));
    WriteMemoText(*f.Memo_Out, QStringLiteral("同じ"));
    // With equal texts a swap cannot be seen in the contents; only the revisions tell whether the
    // areas were written.
    const int in = f.Memo_In->document()->revision();
    const int out = f.Memo_Out->document()->revision();
    f.Button_Exc->click();
    QCOMPARE(f.Memo_In->document()->revision(), in);
    QCOMPARE(f.Memo_Out->document()->revision(), out);
}

// The memory left drops to nothing after `checks` readings: a swap that passed its check
// writes both areas; one refused writes neither. Never both areas the same text.
void MainWindowTest::swap_memoryRunsOutDuringIt_bothOrNeither_data() {
    QTest::addColumn<int>("checks");
    QTest::addColumn<bool>("swapped");
    QTest::newRow("none: refused") << 0 << false;
    QTest::newRow("after the swap's check") << 1 << true;
    QTest::newRow("after the first area's write") << 2 << true;
}

void MainWindowTest::swap_memoryRunsOutDuringIt_bothOrNeither() {
    QFETCH(int, checks);
    QFETCH(bool, swapped);
    TForm1& f = *form_;
    WriteMemoText(*f.Memo_In, QStringLiteral("上"));
    WriteMemoText(*f.Memo_Out, QStringLiteral("下"));
    int readings = 0;
    // Replaces the memory readings with a counter: the first `checks` readings report plenty and
    // later ones nothing. With checks = 1 the swap's own check passes and a reading made during
    // the writes would see 0.
    SetMemoryReadingsSource([&] {
        MemoryReadings r;
        r.memAvailable = ++readings <= checks ? qint64(1) << 40 : 0;
        return r;
    });
    // The source above refers to local variables, so it must be gone before they are. The guard
    // sees to that also when a failed comparison leaves the test early.
    const auto restore = qScopeGuard([] { SetMemoryReadingsSource({}); });
    f.Button_Exc->click();
    QCOMPARE(ReadMemoText(*f.Memo_In), swapped ? QStringLiteral("下") : QStringLiteral("上"));
    QCOMPARE(ReadMemoText(*f.Memo_Out), swapped ? QStringLiteral("上") : QStringLiteral("下"));
    // A refusal has to be reported exactly once, and a swap that went through reports nothing
    // although the readings fell to 0 on the way.
    QCOMPARE(errors_.size(), swapped ? 0 : 1);
}

void MainWindowTest::failure_showsMessageAndKeepsTexts_data() {
    QTest::addColumn<bool>("outOfMemory");
    QTest::addColumn<QString>("message");
    QTest::newRow("exhausted memory") << true << QStringLiteral("メモリが足りません");
    QTest::newRow("any other failure") << false << QStringLiteral("テスト用の失敗");
}

void MainWindowTest::failure_showsMessageAndKeepsTexts() {
    QFETCH(bool, outOfMemory);
    QFETCH(QString, message);
    TForm1& f = *form_;
    // Serves as both translators. std::bad_alloc carries no text for the user, so the window has
    // to supply the message itself, while the text of any other exception is shown as it is.
    const auto fail = [outOfMemory](std::u16string_view) -> std::u16string {
        if (outOfMemory) throw std::bad_alloc();
        throw std::runtime_error("テスト用の失敗");
    };
    f.setTranslators(fail, fail);
    WriteMemoText(*f.Memo_In, QStringLiteral("入力"));
    WriteMemoText(*f.Memo_Out, QStringLiteral("出力"));
    f.Button_JB->click();
    f.Button_BJ->click();
    // Two presses in two directions, two messages: neither direction may swallow the failure, and
    // the first must not stop the second from running.
    QCOMPARE(errors_, (QStringList{message, message}));
    QCOMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("入力"));
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("出力"));
}

// The rows pin down a rule by character code: a full stop is added only when the last character
// comes after '.' (U+002E). A hyphen, U+002D, and a blank come before it and stay; a slash,
// U+002F, and the Japanese full stop come after it and get one. An empty message stays empty.
void MainWindowTest::errorBoxText_appendsFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letter") << "abc" << "abc.";
    QTest::newRow("japanese full stop") << "作成できません。" << "作成できません。.";
    QTest::newRow("trailing blank") << "開けません。 x " << "開けません。 x ";
    QTest::newRow("full stop") << "done." << "done.";
    QTest::newRow("hyphen is below the stop") << "a-" << "a-";
    QTest::newRow("slash is above the stop") << "a/" << "a/.";
}

void MainWindowTest::errorBoxText_appendsFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void MainWindowTest::errorBox_hasCaptionStopIconAndOk() {
    bool seen = false;
    // ShowErrorBox does not return while the box is open, so the checks are queued beforehand and
    // run in the event loop of the box.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("マゼコ"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        // The Japanese full stop lies above '.' in code order, so the rule of ErrorBoxText adds a
        // second stop.
        QCOMPARE(box->text(), QStringLiteral("失敗しました。."));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().constFirst()), QMessageBox::Ok);
        // Closes the box, which lets the ShowErrorBox call below return.
        box->accept();
    });
    ShowErrorBox(form_.get(), QStringLiteral("失敗しました。"));
    // A failed check inside the lambda leaves only the lambda; this confirms that a message box
    // was really found.
    QVERIFY(seen);
}

// A path has no blank to wrap at: the box must not grow past the screen to show it, and
// what it shows, and what Ctrl+C gives, is the message as it is: a path that a shell finds.
void MainWindowTest::errorBox_wrapsLongPath() {
    // Eight parts of 41 characters with the slash before them and file.txt after them make a path
    // of 337 characters without a single blank.
    const QString message = QStringLiteral("ファイル \"/%1file.txt\" を作成できません。").arg((QString(40, u'x') + u'/').repeated(8));
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QVERIFY2(box->width() < 700, qPrintable(QString::number(box->width())));
        // Wrapping must not be bought with characters put into the text, visible or not, since
        // they would be copied along with the path.
        QCOMPARE(box->text(), message + QLatin1Char('.'));
        // Emptied first, so that text left from an earlier copy cannot pass for what the box
        // copied.
        QApplication::clipboard()->clear();
        QTest::keySequence(box, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), message + QLatin1Char('.'));
        box->accept();
    });
    ShowErrorBox(form_.get(), message);
    QVERIFY(seen);
}

void MainWindowTest::exit_closesWindow() {
    WriteMemoText(*form_->Memo_In, QStringLiteral("unsaved"));
    form_->Exit1->trigger();
    // The window is gone as soon as trigger returns: text that was never saved neither holds up
    // the exit nor raises a question.
    QVERIFY(!form_->isVisible());
    QVERIFY(errors_.isEmpty());
}

void MainWindowTest::keys_enterMakesLineBreak_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // QPlainTextEdit by itself inserts U+2028 for Shift+Enter, so the Shift rows depend on
    // handling of the memo's own.
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Shift+keypad Enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier);
}

// A line break, never a line separator (U+2028) that a save would write as is.
void MainWindowTest::keys_enterMakesLineBreak() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    form_->Memo_In->setFocus();
    QTest::keyClicks(form_->Memo_In, QStringLiteral("ka"));
    QTest::keyClick(form_->Memo_In, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyClicks(form_->Memo_In, QStringLiteral("ki"));
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("ka\r\nki"));
}

void MainWindowTest::keys_enterPressesFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("Button_JB, Enter") << "Button_JB" << int(Qt::Key_Return) << int(Qt::NoModifier) << "か" << "か"
                                      << "かば";
    QTest::newRow("Button_BJ, keypad Enter") << "Button_BJ" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "かば"
                                             << "かば" << "か";
    // A swap with an empty lower area: the typed text moves down and the upper area ends up empty.
    QTest::newRow("Button_Exc, Enter") << "Button_Exc" << int(Qt::Key_Return) << int(Qt::NoModifier) << "か" << ""
                                       << "か";
    QTest::newRow("Space still works") << "Button_JB" << int(Qt::Key_Space) << int(Qt::NoModifier) << "か" << "か"
                                       << "かば";
}

void MainWindowTest::keys_enterPressesFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(QString, input);
    QFETCH(QString, output);
    WriteMemoText(*form_->Memo_In, typed);
    // Found by object name, so the names in the rows must be those checked in
    // design_controlsCaptionsAndOrder.
    auto* target = form_->findChild<QPushButton*>(button);
    target->setFocus();
    // The key goes to the button itself. The expected texts also show that the button is pressed
    // once only: a second press of Button_Exc would swap the texts back.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ReadMemoText(*form_->Memo_In), input);
    QCOMPARE(ReadMemoText(*form_->Memo_Out), output);
}

void MainWindowTest::busyPointer_duringWorkAndRestoredAfterFailure() {
    // Holds the pointer's shape as the translator saw it; empty means that the translator did not
    // run or that no override pointer was set at that time.
    std::optional<Qt::CursorShape> seen;
    auto recording = [&](bool fail) {
        // `fail` is captured by value because it is a parameter that ends with the outer call,
        // while `seen` must refer to the test's variable.
        return [&seen, fail](std::u16string_view text) -> std::u16string {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            seen = cursor ? std::optional(cursor->shape()) : std::nullopt;
            if (fail) throw std::runtime_error("失敗");
            return std::u16string(text);
        };
    };
    // The forward direction succeeds and the backward one throws, so both ways out of the work are
    // covered.
    form_->setTranslators(recording(false), recording(true));
    WriteMemoText(*form_->Memo_In, QStringLiteral("か"));
    form_->Button_JB->click();
    QCOMPARE(seen, std::optional(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    // Cleared, or the second comparison could pass on the shape recorded by the first press.
    seen.reset();
    form_->Button_BJ->click();
    QCOMPARE(seen, std::optional(Qt::WaitCursor));
    QCOMPARE(errors_, QStringList{QStringLiteral("失敗")});
    QVERIFY(!QGuiApplication::overrideCursor());
}

void MainWindowTest::undo_whereTheUserIs_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // in=T, out=T type T into an area; JB, BJ, Exc click a button, which keeps the focus;
    // @X focuses X; load=T opens a file holding T; ^Z, ^sZ, ^Y press Ctrl+Z, Ctrl+Shift+Z,
    // Ctrl+Y; menu-undo and menu-redo choose the focused area's context menu items.
    QTest::newRow("translation undone on its button") << "out=手 in=か JB ^Z" << "か" << "手";
    QTest::newRow("and redone with Ctrl+Y") << "out=手 in=か JB ^Z ^Y" << "か" << "かば";
    QTest::newRow("and redone with Ctrl+Shift+Z") << "out=手 in=か JB ^Z ^sZ" << "か" << "かば";
    QTest::newRow("reverse translation, focus moved to another button")
        << "out=手 in=かば BJ @Exc ^Z" << "かば" << "手";
    // The focus decides: in the upper area Ctrl+Z takes back the typing there, although the
    // translation below is the later step.
    QTest::newRow("typing in an area keeps its own undo") << "in=か JB @In ^Z" << "" << "かば";
    QTest::newRow("load undone from a button") << "in=前 load=後 @JB ^Z" << "前" << "";
    QTest::newRow("before any replacement a button undoes nothing") << "in=か @JB ^Z" << "か" << "";
    QTest::newRow("swap undone at once on its button") << "in=上 out=下 Exc ^Z" << "上" << "下";
    QTest::newRow("swap redone at once") << "in=上 out=下 Exc ^Z ^Y" << "下" << "上";
    QTest::newRow("swap undone from the lower area") << "in=上 out=下 Exc @Out ^Z" << "上" << "下";
    QTest::newRow("swap redone from the upper area") << "in=上 out=下 Exc @Out ^Z @In ^sZ" << "下" << "上";
    // After the translation the areas hold か and かば, and the swap exchanges them. The first Ctrl+Z
    // restores both, the second empties the lower area again.
    QTest::newRow("swap, then the translation before it") << "in=か JB Exc ^Z ^Z" << "か" << "";
    // The swap leaves 下 above and 上 below, and ! is typed before 上. The lower half is then no
    // longer the newest step there, so Ctrl+Z above takes back the upper half alone.
    QTest::newRow("typing after a swap parts its halves") << "in=上 out=下 Exc @Out out=! @In ^Z" << "上" << "!上";
    QTest::newRow("context menu undoes a swap at once") << "in=上 out=下 Exc @In menu-undo" << "上" << "下";
    QTest::newRow("context menu redoes it") << "in=上 out=下 Exc @In menu-undo menu-redo" << "下" << "上";
    // A key typed or text pasted right after a replacement's last character is a step of
    // its own: Ctrl+Z takes back the key, not the replacement with it. key=T types T as
    // keys, paste=T pastes T, end presses Ctrl+End, kana runs 漢字をかなに, select=N selects
    // from N to the end, choose=R picks the reading R for the word at the caret.
    QTest::newRow("key after a load") << "in=打った文 load=ファイル @In end key=q ^Z" << "ファイル" << "";
    QTest::newRow("paste after a load") << "in=打った文 load=ファイル @In end paste=qq ^Z" << "ファイル" << "";
    QTest::newRow("key after a load, then the load") << "in=打った文 load=ファイル @In end key=q ^Z ^Z"
                                                     << "打った文" << "";
    QTest::newRow("key after a translation") << "out=手 in=か JB @Out end key=q ^Z" << "か" << "かば";
    QTest::newRow("paste after a reverse translation") << "out=手 in=かば BJ @Out end paste=qq ^Z" << "かば" << "か";
    QTest::newRow("key in the lower area after a swap") << "in=上 out=下 Exc @Out end key=q ^Z" << "下" << "上";
    QTest::newRow("key in the upper area after a swap") << "in=上 out=下 Exc @In end key=q ^Z" << "下" << "上";
    QTest::newRow("paste after a swap, then the swap") << "in=上 out=下 Exc @In end paste=qq ^Z ^Z" << "上" << "下";
    QTest::newRow("key after kana") << "in=東京 kana @In end key=q ^Z" << "とうきょう" << "";
    // Selecting from 1 leaves あ out and reads only 東京. The undone paste must leave あとうきょう, not the
    // kanji.
    QTest::newRow("paste after kana of a selection") << "in=あ東京 @In select=1 kana end paste=qq ^Z"
                                                     << "あとうきょう" << "";
    QTest::newRow("key after a chosen reading") << "in=今日 kana @In choose=こんにち key=q ^Z" << "こんにち" << "";
    QTest::newRow("paste after a chosen reading, then the choice")
        << "in=今日 kana @In choose=こんにち paste=qq ^Z ^Z" << "きょう" << "";
    // The first Ctrl+Z takes back q and the second takes back r. The loaded text must still stand
    // after both.
    QTest::newRow("undone key typed again keeps the load's redo")
        << "in=打った文 load=ファイル @In end key=q ^Z key=r ^Z" << "ファイル" << "";
}

// Runs the steps of a row one after another, separated by blanks, on the same window, and compares
// only the final texts. Texts in a row therefore cannot contain a blank. Waits are built into the
// steps that change the text from a menu.
void MainWindowTest::undo_whereTheUserIs() {
    QFETCH(QString, steps);
    QFETCH(QString, in);
    QFETCH(QString, out);
    TForm1& f = *form_;
    const QTemporaryDir dir;
    const QHash<QString, QWidget*> controls{{"In", f.Memo_In}, {"Out", f.Memo_Out}, {"JB", f.Button_JB},
                                            {"BJ", f.Button_BJ}, {"Exc", f.Button_Exc}};
    const QHash<QString, QKeyCombination> keys{{"^Z", Qt::ControlModifier | Qt::Key_Z},
                                               {"^sZ", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z},
                                               {"^Y", Qt::ControlModifier | Qt::Key_Y}};
    for (const QString& step : steps.split(' ')) {
        // Read anew for each step, because the previous one may have moved the focus. Keys, pastes
        // and menus go to this widget, as they would for a user.
        QWidget* focus = QApplication::focusWidget();
        if (step.startsWith("in=") || step.startsWith("out=")) {
            MemoEdit* memo = step.startsWith("in=") ? f.Memo_In : f.Memo_Out;
            memo->setFocus();
            // section returns all that follows the first '=', so the text may contain further
            // ones.
            TypeText(memo, step.section('=', 1));
        } else if (step.startsWith("load=")) {
            const QString path = dir.filePath("loaded.txt");
            WriteBytes(path, step.section('=', 1).toUtf8());
            f.LoadIntoMemoIn(path);
        } else if (step.startsWith('@')) {
            controls.value(step.mid(1))->setFocus();
        } else if (keys.contains(step)) {
            QTest::keyClick(focus, keys.value(step).key(), keys.value(step).keyboardModifiers());
        } else if (step.startsWith("key=")) {
            QTest::keyClicks(focus, step.section('=', 1));
        } else if (step.startsWith("paste=")) {
            QGuiApplication::clipboard()->setText(step.section('=', 1));
            QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
        } else if (step == "end") {
            QTest::keyClick(focus, Qt::Key_End, Qt::ControlModifier);
        } else if (step.startsWith("select=")) {
            auto* memo = static_cast<MemoEdit*>(focus);
            // Extends from the given position to the end of the text. The step is only for use
            // while a text area has the focus, as the cast above does not check it.
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(step.section('=', 1).toInt());
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        } else if (step == "kana") {
            const QString before = ReadMemoText(*f.Memo_In);
            f.K1->trigger();
            // Waits for any change, so the step makes sense only where there are kanji to read;
            // otherwise it would run into the time limit.
            QTRY_VERIFY(ReadMemoText(*f.Memo_In) != before);
        } else if (step.startsWith("choose=")) {
            const QString before = ReadMemoText(*f.Memo_In);
            // The caret goes to 1, so the word to choose for must be the one at the start of the
            // text.
            QMenu* menu = MenuAt(*f.Memo_In, 1);
            QVERIFY(menu);
            QAction* item = Item(*menu, "reading-candidate", step.section('=', 1));
            QVERIFY2(item, qPrintable(Offered(*menu).join(' ')));
            item->trigger();
            menu->close();
            QTRY_VERIFY(ReadMemoText(*f.Memo_In) != before);
            // The popup menu has taken the activation. Window and focus are brought back here, so
            // that the key or paste that follows lands in the upper area.
            f.activateWindow();
            QTRY_VERIFY(f.isActiveWindow());
            f.Memo_In->setFocus();
        } else if (step.startsWith("menu-")) {
            // The menu asked for is that of the focused area, so these rows need the focus in a
            // text area. The steps that follow find it by looking for the active popup.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), focus->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(static_cast<MemoEdit*>(focus)->viewport(), &event);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            auto* item = menu->findChild<QAction*>(step == "menu-undo" ? "edit-undo" : "edit-redo");
            // A disabled item would ignore trigger without a word, so its state is checked first.
            QVERIFY2(item && item->isEnabled(), qPrintable(step));
            item->trigger();
            menu->close();
        } else {
            // What is left must be a button's name. For a mistyped step the lookup gives null, and
            // the check stops the row and names the step.
            auto* button = qobject_cast<QPushButton*>(controls.value(step));
            QVERIFY2(button, qPrintable(step));
            // click() from code does not move the focus as a mouse click does, so it is set first;
            // a later ^Z then goes to this button.
            button->setFocus();
            button->click();
        }
    }
    QCOMPARE(ReadMemoText(*f.Memo_In), in);
    QCOMPARE(ReadMemoText(*f.Memo_Out), out);
    QVERIFY(errors_.isEmpty());
}

void MainWindowTest::kanaItem_readsSelectionAsOneEdit() {
    TForm1& f = *form_;
    const QString text = QStringLiteral("東京\r\n  日本語を話します。\r\n大阪です");
    WriteMemoText(*f.Memo_In, text);
    QTextCursor cursor = f.Memo_In->textCursor();
    // The first line and its break take positions 0 to 2, so the second starts at 3. Its 11
    // characters, one line break and 大阪 end at 3 + 11 + 1 + 2 = 17.
    cursor.setPosition(3);
    cursor.setPosition(17, QTextCursor::KeepAnchor);  // the second line, its line break and 大阪
    f.Memo_In->setTextCursor(cursor);

    // Held in a QPointer because the menu may be deleted once its item is chosen; the check after
    // the key allows for both a deleted and a hidden menu.
    const QPointer<QMenu> menu = OpenContextMenu(*f.Memo_In);
    QVERIFY(menu);
    QCOMPARE(menu->actions().constLast()->objectName(), QStringLiteral("K1-item"));
    QCOMPARE(menu->actions().constLast()->text(), QStringLiteral("漢字をかなに(&K)"));
    QCOMPARE(f.K1->text(), QStringLiteral("漢字をかなに(&K)"));
    QVERIFY(menu->actions().constLast()->isEnabled());
    QTest::keyClick(menu, Qt::Key_K);  // the access key
    QTRY_COMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("東京\r\n  にほんごをはなします。\r\nおおさかです"));
    QVERIFY(!menu || !menu->isVisible());
    // The selection still covers the same words although their length changed. selectedText gives
    // a line break as U+2029, not as CR LF.
    QCOMPARE(f.Memo_In->textCursor().selectedText(), QStringLiteral("  にほんごをはなします。\u2029おおさか"));
    QVERIFY(errors_.isEmpty());
    // The words read remember their kanji, where they now stand; those outside the
    // selection are kanji still.
    QMenu* wordMenu = MenuAt(*f.Memo_In, 18);  // in おおさか
    QVERIFY(wordMenu && Item(*wordMenu, "reading-original"));
    QCOMPARE(Item(*wordMenu, "reading-original")->text(), QStringLiteral("大阪"));
    wordMenu->close();
    wordMenu = MenuAt(*f.Memo_In, 1);  // in 東京
    QVERIFY(wordMenu && !Item(*wordMenu, "reading-original"));
    QCOMPARE(Offered(*wordMenu).value(0), QStringLiteral("とうきょう"));
    wordMenu->close();

    QTest::keyClick(f.Memo_In, Qt::Key_Z, Qt::ControlModifier);
    // A single Ctrl+Z brings back all the words that were read: the whole selection is one step.
    QCOMPARE(ReadMemoText(*f.Memo_In), text);
}

void MainWindowTest::kanaItem_disabledWithoutDictionary() {
    const QTemporaryDir empty;
    // An empty folder serves as a dictionary that cannot be used.
    form_->setReadingDictionary(empty.path());
    QMenu* menu = OpenContextMenu(*form_->Memo_In);
    QVERIFY(menu);
    const QAction* item = Item(*menu, "K1-item");
    QVERIFY(item && !item->isEnabled() && !form_->K1->isEnabled());
    QVERIFY2(item->toolTip().contains(QStringLiteral("mecab-ipadic-utf8")), qPrintable(item->toolTip()));
    // QMenu does not show the tooltips of its items unless told to, and without them the reason
    // for the grey item would stay hidden.
    QVERIFY(menu->toolTipsVisible());
    menu->close();
    // Merely opening the menu must not raise an error; the disabled item is all the user sees.
    QVERIFY(errors_.isEmpty());
}

// After 漢字をかなに, a read word offers its other readings and its kanji at the top of
// the menu; a choice changes that word only, and Ctrl+Z takes it back with its memory.
void MainWindowTest::rechoice_readWordOffersItsOtherReadings() {
    TForm1& f = *form_;
    const QString text = QStringLiteral("東京\r\n今日は晴れ");
    WriteMemoText(*f.Memo_In, text);
    QMenu* menu = OpenContextMenu(*f.Memo_In);
    QVERIFY(menu);
    f.K1->trigger();
    menu->close();
    const QString read = QStringLiteral("とうきょう\r\nきょうははれ");
    QTRY_COMPARE(ReadMemoText(*f.Memo_In), read);

    menu = MenuAt(*f.Memo_In, 7);  // in きょう, on the second line
    QVERIFY(menu);
    const QStringList offered = Offered(*menu);
    // The reading that already stands in the text is left out, since choosing it would change
    // nothing.
    QVERIFY2(offered.contains(QStringLiteral("こんにち")) && !offered.contains(QStringLiteral("きょう")),
             qPrintable(offered.join(' ')));
    QCOMPARE(menu->actions().constFirst(), Item(*menu, "reading-candidate", offered.constFirst()));
    // The first candidate carries the digit 1 as its access key, so it can be chosen from the
    // keyboard.
    QCOMPARE(menu->actions().constFirst()->text(), "&1 " + offered.constFirst());
    QAction* original = Item(*menu, "reading-original");
    QVERIFY(original && Item(*menu, "reading-input"));
    QCOMPARE(original->text(), QStringLiteral("今日"));
    QCOMPARE(menu->actions().constLast()->objectName(), QStringLiteral("K1-item"));
    Item(*menu, "reading-candidate", QStringLiteral("こんにち"))->trigger();
    menu->close();
    QTRY_COMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("とうきょう\r\nこんにちははれ"));

    UndoInMemoIn(f);
    QCOMPARE(ReadMemoText(*f.Memo_In), read);
    // The second line starts at 6 and きょう ends at 9, where the next word begins. At such a border
    // the menu is about the word that ends there.
    menu = MenuAt(*f.Memo_In, 9);  // just after きょう
    QVERIFY(menu);
    QVERIFY2(Offered(*menu).contains(QStringLiteral("こんにち")), qPrintable(Offered(*menu).join(' ')));
    Item(*menu, "reading-original")->trigger();
    menu->close();
    QTRY_COMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("とうきょう\r\n今日ははれ"));

    // The other words are still remembered.
    menu = MenuAt(*f.Memo_In, 10);  // in はれ
    QVERIFY(menu);
    QVERIFY(Item(*menu, "reading-original"));
    QCOMPARE(Item(*menu, "reading-original")->text(), QStringLiteral("晴れ"));
    menu->close();
    menu = MenuAt(*f.Memo_In, 2);  // in とうきょう
    QVERIFY(menu);
    QVERIFY(Item(*menu, "reading-original"));
    QCOMPARE(Item(*menu, "reading-original")->text(), QStringLiteral("東京"));
    menu->close();
    // The choice of こんにち was undone above, so two steps remain: first the return to 今日, then the
    // reading of the whole text.
    UndoInMemoIn(f);
    UndoInMemoIn(f);
    QCOMPARE(ReadMemoText(*f.Memo_In), text);
    QVERIFY(errors_.isEmpty());
}

// Typing into a read word makes it the user's text; undoing the typing brings the memory
// back.
void MainWindowTest::rechoice_typingEndsTheMemory() {
    TForm1& f = *form_;
    ReadKanji(f, QStringLiteral("今日は晴れ"), QStringLiteral("きょうははれ"));
    QMenu* menu = nullptr;

    QTextCursor cursor = f.Memo_In->textCursor();
    cursor.setPosition(1);
    f.Memo_In->setTextCursor(cursor);
    f.Memo_In->setFocus();
    TypeText(f.Memo_In, QStringLiteral("x"));
    QCOMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("きxょうははれ"));
    menu = MenuAt(*f.Memo_In, 1);
    QVERIFY(menu);
    // Not even typing a reading is offered: the changed kana are neither a kanji word nor a
    // remembered reading.
    QVERIFY(!Item(*menu, "reading-input") && !Item(*menu, "reading-original") && Offered(*menu).isEmpty());
    menu->close();
    // Typing beside a word leaves it alone.
    menu = MenuAt(*f.Memo_In, 7);  // after はれ
    QVERIFY(menu);
    QVERIFY(Item(*menu, "reading-original"));
    QCOMPARE(Item(*menu, "reading-original")->text(), QStringLiteral("晴れ"));
    menu->close();

    UndoInMemoIn(f);
    QCOMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("きょうははれ"));
    menu = MenuAt(*f.Memo_In, 1);
    QVERIFY(menu);
    QVERIFY2(Offered(*menu).contains(QStringLiteral("こんにち")), qPrintable(Offered(*menu).join(' ')));
    menu->close();
    QVERIFY(errors_.isEmpty());
}

// Before 漢字をかなに a kanji word offers its readings, the sentence's first; a reading can
// also be typed.
void MainWindowTest::rechoice_kanjiWordBeforeReading() {
    TForm1& f = *form_;
    QStringList asked;
    // Answers in place of the dialog and records the word and the reading it was given. The same
    // answer comes back each time, so `asked` also shows how often the question was put.
    f.setReadingAsker([&](const QString& word, const QString& reading) -> std::optional<QString> {
        asked << word << reading;
        return QStringLiteral("けふ");
    });
    WriteMemoText(*f.Memo_In, QStringLiteral("今日は晴れ"));
    // Caret 0 stands before the first character and still means the word that starts there.
    QMenu* menu = MenuAt(*f.Memo_In, 0);
    QVERIFY(menu);
    QCOMPARE(Offered(*menu).mid(0, 2), (QStringList{QStringLiteral("きょう"), QStringLiteral("こんにち")}));
    QVERIFY(!Item(*menu, "reading-original"));
    Item(*menu, "reading-candidate", QStringLiteral("こんにち"))->trigger();
    menu->close();
    QTRY_COMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("こんにちは晴れ"));

    menu = MenuAt(*f.Memo_In, 2);
    QVERIFY(menu);
    // こんにち now stands in the text, so it is no longer offered and きょう moves to the front.
    QCOMPARE(Offered(*menu).constFirst(), QStringLiteral("きょう"));
    Item(*menu, "reading-input")->trigger();
    menu->close();
    QTRY_COMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("けふは晴れ"));
    // The question names the kanji, not the kana that replaced them, together with the reading
    // chosen last.
    QCOMPARE(asked, (QStringList{QStringLiteral("今日"), QStringLiteral("こんにち")}));
    UndoInMemoIn(f);
    // The typed reading is a step of its own, so undoing it returns to the chosen こんにち and not to
    // the kanji.
    QCOMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("こんにちは晴れ"));
    QVERIFY(errors_.isEmpty());
}

void MainWindowTest::keys_translateAndSwapFromAnywhere_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    for (const QString focus : {"In", "Out", "JB"}) {
        // The input かば is itself translated kana by kana: か gives かば and ば gives ばば, so the result
        // is かばばば.
        QTest::addRow("Ctrl+Enter in %s", qPrintable(focus)) << focus << (ctrl | Qt::Key_Return) << "かば" << "かばばば";
        QTest::addRow("Ctrl+Shift+Enter in %s", qPrintable(focus))
            << focus << (ctrl | shift | Qt::Key_Return) << "かば" << "か";
        // Ctrl+X alone would cut in a text area; with Shift it has to reach the swap, which puts 前
        // above and かば below.
        QTest::addRow("Ctrl+Shift+X in %s", qPrintable(focus)) << focus << (ctrl | shift | Qt::Key_X) << "前" << "かば";
    }
    // Keypad Enter has a key code and a modifier of its own, so it does not match a shortcut set
    // for the Return key and needs its own row.
    QTest::newRow("keypad Ctrl+Enter") << "In" << (ctrl | Qt::KeypadModifier | Qt::Key_Enter) << "かば" << "かばばば";
}

// The keys reach the window's commands and make no line break in a text area.
void MainWindowTest::keys_translateAndSwapFromAnywhere() {
    QFETCH(QString, focus);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, in);
    QFETCH(QString, out);
    TForm1& f = *form_;
    WriteMemoText(*f.Memo_In, QStringLiteral("かば"));
    WriteMemoText(*f.Memo_Out, QStringLiteral("前"));
    QWidget* target = focus == "In" ? static_cast<QWidget*>(f.Memo_In)
                      : focus == "Out" ? static_cast<QWidget*>(f.Memo_Out)
                                       : f.Button_JB;
    f.activateWindow();
    QTRY_VERIFY(f.isActiveWindow());
    target->setFocus();
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    // In the translation rows the upper text is unchanged, which also shows that the key made no
    // line break there.
    QCOMPARE(ReadMemoText(*f.Memo_In), in);
    QCOMPARE(ReadMemoText(*f.Memo_Out), out);
    QVERIFY(errors_.isEmpty());
}

void MainWindowTest::follow_keepsOutputTranslatedWhileTyping_data() {
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("out");
    QTest::newRow("forward, typed") << false << QStringList{"か", "き", "く"} << QString() << "かばきびくぶ";
    // The typed か is still waiting for its pause when the paste arrives, so both appear below
    // together.
    QTest::newRow("forward, pasted after typing") << false << QStringList{"か"} << "らーめん" << "かばらばーめべんぶ";
    QTest::newRow("back, typed") << true << QStringList{"かば", "きび"} << QString() << "かき";
    QTest::newRow("back, pasted") << true << QStringList{} << "らばーめべんぶ" << "らーめん";
}

// Each change of the upper area shows below after a pause, in the direction last chosen;
// the whole run of typing is one step of the lower area.
void MainWindowTest::follow_keepsOutputTranslatedWhileTyping() {
    QFETCH(bool, backward);
    QFETCH(QStringList, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, out);
    TForm1& f = *form_;
    WriteMemoText(*f.Memo_Out, QStringLiteral("前"));
    (backward ? f.Button_BJ : f.Button_JB)->click();
    QCOMPARE(ReadMemoText(*f.Memo_Out), QString());
    f.A1->trigger();
    QVERIFY(f.A1->isChecked());
    f.Memo_In->setFocus();
    for (const QString& text : typed) {
        TypeText(f.Memo_In, text);
        // A wait that runs the event loop, so that a translation started too early between two
        // keys would have the chance to happen and show in the undo steps.
        QTest::qWait(20);  // typing, faster than the pause
    }
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(f.Memo_In, Qt::Key_V, Qt::ControlModifier);
    }
    QTRY_COMPARE(ReadMemoText(*f.Memo_Out), out);
    QCOMPARE(errors_, QStringList());
    // One step back in the lower area undoes all that followed the typing, not a key of it.
    f.Memo_Out->setFocus();
    QTest::keyClick(f.Memo_Out, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ReadMemoText(*f.Memo_Out), QString());
    // The second step back is the button press from the start, which had replaced 前 with nothing.
    QTest::keyClick(f.Memo_Out, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("前"));
}

void MainWindowTest::follow_offByDefault_andButtonsStillOneStep() {
    TForm1& f = *form_;
    QVERIFY(!f.A1->isChecked());
    f.Memo_In->setFocus();
    TypeText(f.Memo_In, QStringLiteral("か"));
    // Three times the delay leaves ample time for a translation that should not come; a check made
    // at once would prove nothing.
    QTest::qWait(3 * TForm1::kFollowDelayMs);
    QCOMPARE(ReadMemoText(*f.Memo_Out), QString());
    f.A1->trigger();
    // Compared without waiting: turning the choice on translates what is already there and does
    // not wait for the next key.
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("かば"));  // at once when turned on
    TypeText(f.Memo_In, QStringLiteral("き"));
    QTRY_COMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("かばきび"));
    // A press after the typing: one step of its own, undone alone.
    WriteMemoText(*f.Memo_Out, QStringLiteral("手"));
    f.Button_JB->setFocus();
    f.Button_JB->click();
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("かばきび"));
    QTest::keyClick(f.Button_JB, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("手"));
    f.A1->trigger();
    QVERIFY(!f.A1->isChecked());
    // The focus is still on the button, but TypeText sends its event straight to the upper area.
    // The change has to be ignored now that following is off.
    TypeText(f.Memo_In, QStringLiteral("く"));
    QTest::qWait(3 * TForm1::kFollowDelayMs);
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("手"));
    QVERIFY(errors_.isEmpty());
}

// The upper area keeps its kanji; the lower one gets them read, as one step.
void MainWindowTest::kanjiToo_readsIntoOutputOnly() {
    TForm1& f = *form_;
    QCOMPARE(f.CheckBox_Kanji->text(), QStringLiteral("漢字も読む(&K)"));
    QVERIFY(!f.CheckBox_Kanji->isChecked());
    const QString text = QStringLiteral("今日は東京で友達と会いました。");
    WriteMemoText(*f.Memo_In, text);
    f.Button_JB->click();
    const QString kanaOnly = ReadMemoText(*f.Memo_Out);
    // Without the choice kanji pass through the translation unchanged.
    QVERIFY(kanaOnly.contains(QStringLiteral("東京")));
    f.CheckBox_Kanji->click();
    QVERIFY(f.CheckBox_Kanji->isChecked());
    // The check box and the menu item stand for one setting: a click on the box ticks the item,
    // and the item further down clears the box.
    QVERIFY(f.K2->isChecked());
    f.Button_JB->setFocus();
    f.Button_JB->click();
    QCOMPARE(ReadMemoText(*f.Memo_In), text);
    // The kanji are read first and the kana then translated: 今日は becomes きょうは and then きょぼうぶはば. きょ
    // counts as one sound and gets a single ぼ.
    QCOMPARE(ReadMemoText(*f.Memo_Out),
             QStringLiteral("きょぼうぶはばとぼうぶきょぼうぶでべとぼもぼだばちびとぼあばいびまばしびたば。"));
    QTest::keyClick(f.Button_JB, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ReadMemoText(*f.Memo_Out), kanaOnly);
    // Without kanji the press gives what it gives without the choice; the menu item turns
    // it off again.
    WriteMemoText(*f.Memo_In, QStringLiteral("かな、カナ、ABC"));
    f.Button_JB->click();
    QCOMPARE(ReadMemoText(*f.Memo_Out), QStringLiteral("かばなば、カバナバ、ABC"));
    f.K2->trigger();
    QVERIFY(!f.CheckBox_Kanji->isChecked());
    QVERIFY(errors_.isEmpty());
}

void MainWindowTest::kanjiToo_withoutDictionary_disabledNamingPackage() {
    const QTemporaryDir empty;
    TForm1& f = *form_;
    f.setReadingDictionary(empty.path());
    // The click is the first use of the dictionary after it was replaced. It must not leave a tick
    // for something that cannot work, so the box is clear and disabled afterwards.
    f.CheckBox_Kanji->click();
    QVERIFY(!f.CheckBox_Kanji->isChecked());
    QVERIFY(!f.CheckBox_Kanji->isEnabled());
    QVERIFY(!f.K2->isEnabled());
    QVERIFY2(f.CheckBox_Kanji->toolTip().contains(QStringLiteral("mecab-ipadic-utf8")),
             qPrintable(f.CheckBox_Kanji->toolTip()));
    QCOMPARE(errors_.size(), 1);
    // The box gives the reason too; the tooltip only what the window's language can say,
    // and wraps within the window.
    const QString tip = f.CheckBox_Kanji->accessibleDescription();
    // The box shows the same reason as the tooltip followed by more detail, so its message starts
    // with that text and is longer.
    QVERIFY2(errors_.constFirst().startsWith(tip) && errors_.constFirst().size() > tip.size(),
             qPrintable(errors_.constFirst()));
    QVERIFY2(!tip.contains(u'（'), qPrintable(tip));
    // The accessible description holds the bare reason and the tooltip the same reason prepared
    // for wrapping, so a screen reader need not read markup.
    QCOMPARE(f.CheckBox_Kanji->toolTip(), WrappingToolTip(tip));
    QToolTip::showText(f.CheckBox_Kanji->mapToGlobal(QPoint(2, 2)), f.CheckBox_Kanji->toolTip(), f.CheckBox_Kanji);
    QWidget* shown = nullptr;
    QTRY_VERIFY((shown = [] {
        // Qt offers no public access to the widget that shows a tooltip, so it is looked for among
        // the top-level windows by its class name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) return w;
        // Both returns of the lambda must have the same type, so the null pointer is cast.
        return static_cast<QWidget*>(nullptr);
    }()));
    QVERIFY2(shown->width() <= f.width(), qPrintable(QString::number(shown->width())));
    // Otherwise the tooltip could stay open into the next test.
    QToolTip::hideText();
}

// A load or a swap replaces the whole text: kana that stand where a read word stood are
// not its reading, even the same kana at the same place; undone, the memory comes back.
// (The new text differs, or there would be nothing to undo.)
void MainWindowTest::rechoice_forgetsOnLoadAndSwap_data() {
    QTest::addColumn<bool>("load");
    QTest::newRow("load") << true;
    QTest::newRow("swap") << false;
}

void MainWindowTest::rechoice_forgetsOnLoadAndSwap() {
    QFETCH(bool, load);
    TForm1& f = *form_;
    ReadKanji(f, QStringLiteral("今日は晴れ"), QStringLiteral("きょうははれ"));
    QMenu* menu = nullptr;
    const QTemporaryDir dir;
    if (load) {
        const QString path = dir.filePath(QStringLiteral("same.txt"));
        // The text is the reading with a full stop added. The words keep their places, yet the
        // text differs, so the load is a real change.
        WriteBytes(path, QStringLiteral("きょうははれ。").toUtf8());
        f.LoadIntoMemoIn(path);
    } else {
        WriteMemoText(*f.Memo_Out, QStringLiteral("きょうははれ。"));
        f.Button_Exc->click();
    }
    QCOMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("きょうははれ。"));
    // Caret 1 stands inside the same kana that were a remembered word before the text was
    // replaced.
    menu = MenuAt(*f.Memo_In, 1);
    QVERIFY(menu);
    QVERIFY(!Item(*menu, "reading-original"));
    menu->close();
    UndoInMemoIn(f);
    menu = MenuAt(*f.Memo_In, 1);
    QVERIFY(menu);
    QVERIFY(Item(*menu, "reading-original"));
    menu->close();
    QVERIFY(errors_.isEmpty());
}

// A reading typed in one line goes in; one with a line break (pasted, shown as a blank)
// or as long as the dialog's limit, where a longer one was cut, is refused, and said so.
void MainWindowTest::rechoice_typedReadingIsOneLine_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // Memo_In's text; the same as before: refused
    QTest::newRow("one line") << "けふ" << "けふは晴れ";
    QTest::newRow("a line break") << "け\nふ" << "今日は晴れ";
    QTest::newRow("a line separator") << QStringLiteral("け\u2028ふ") << "今日は晴れ";
    QTest::newRow("at the limit") << QString(32767, u'あ') << "今日は晴れ";
}

void MainWindowTest::rechoice_typedReadingIsOneLine() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    TForm1& f = *form_;
    f.setReadingAsker([&](const QString&, const QString&) -> std::optional<QString> { return typed; });
    WriteMemoText(*f.Memo_In, QStringLiteral("今日は晴れ"));
    QMenu* menu = MenuAt(*f.Memo_In, 0);
    QVERIFY(menu);
    Item(*menu, "reading-input")->trigger();
    menu->close();
    // Waits for either outcome, a changed text or a message. Waiting for the change alone would
    // fail the refused rows.
    QTRY_VERIFY(ReadMemoText(*f.Memo_In) != QStringLiteral("今日は晴れ") || !errors_.isEmpty());
    QCOMPARE(ReadMemoText(*f.Memo_In), expected);
    // An expected text equal to the starting one marks a refusal, which must bring exactly one
    // message; an accepted reading brings none.
    QCOMPARE(errors_.size(), expected == QStringLiteral("今日は晴れ") ? 1 : 0);
}

// The mouse opens the menu for the word of the character under the pointer, not for the
// word after the caret place nearest it: the right half of a word's last character.
void MainWindowTest::rechoice_mouseMeansTheCharacterUnderThePointer() {
    TForm1& f = *form_;
    WriteMemoText(*f.Memo_In, QStringLiteral("東京大阪"));
    QTextCursor cursor(f.Memo_In->document());
    cursor.setPosition(1);
    // The caret's rectangles at 1 and 2 give the left and right edges of the second character, 京.
    const QRect second = f.Memo_In->cursorRect(cursor);
    cursor.setPosition(2);
    const QRect third = f.Memo_In->cursorRect(cursor);
    // Three quarters of the way across 京: if the edges are 13 pixels apart, 9 pixels in. The
    // nearest caret place is then 2, where 大阪 begins, so a menu that went by the caret would offer
    // the wrong word.
    const QPoint point(second.left() + (third.left() - second.left()) * 3 / 4, second.center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, f.Memo_In->viewport()->mapToGlobal(point));
    QApplication::sendEvent(f.Memo_In->viewport(), &event);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(Offered(*menu).value(0), QStringLiteral("とうきょう"));
    menu->close();
    // Past the end of the line there is no character, so no word.
    const QPoint beyond(third.left() + 400, second.center().y());
    QContextMenuEvent far(QContextMenuEvent::Mouse, beyond, f.Memo_In->viewport()->mapToGlobal(beyond));
    QApplication::sendEvent(f.Memo_In->viewport(), &far);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // Beyond the text the nearest caret place is the end of the line, next to 大阪. That word must
    // not be offered.
    QVERIFY(Offered(*menu).isEmpty() && !Item(*menu, "reading-input"));
    menu->close();
}

// What the user chose for a kanji word is offered first for the same kanji again.
void MainWindowTest::rechoice_chosenReadingFirstForTheSameKanji() {
    TForm1& f = *form_;
    WriteMemoText(*f.Memo_In, QStringLiteral("今日は晴れ。今日も晴れ"));
    QMenu* menu = MenuAt(*f.Memo_In, 0);
    QVERIFY(menu);
    // The usual reading comes first to begin with, so the later change of order can only come from
    // the choice made in between.
    QCOMPARE(Offered(*menu).value(0), QStringLiteral("きょう"));
    Item(*menu, "reading-candidate", QStringLiteral("こんにち"))->trigger();
    menu->close();
    QTRY_COMPARE(ReadMemoText(*f.Memo_In), QStringLiteral("こんにちは晴れ。今日も晴れ"));
    // こんにち is two characters longer than 今日, so the second 今日 now runs from 8 to 10 and the caret
    // stands at its end.
    menu = MenuAt(*f.Memo_In, 10);  // in the second 今日
    QVERIFY(menu);
    QCOMPARE(Offered(*menu).value(0), QStringLiteral("こんにち"));
    menu->close();
    QVERIFY(errors_.isEmpty());
}

// Each menu has an item of its own for 漢字をかなに, gone with it: a screen reader that
// learnt of the first menu's item finds the next menu's as well.
void MainWindowTest::kanaItem_eachMenuItsOwn() {
    QMenu* menu = OpenContextMenu(*form_->Memo_In);
    QVERIFY(menu);
    // A QPointer turns null when the action is deleted, which is how the test sees that the item
    // went with its menu. K1 itself lives on in the window.
    const QPointer<QAction> first = Item(*menu, "K1-item");
    QVERIFY(first);
    menu->close();
    // The deletion may wait for the event loop, so it is given time before the second menu is
    // opened.
    QTRY_VERIFY(!first);
    menu = OpenContextMenu(*form_->Memo_In);
    QVERIFY(menu);
    const QAction* second = Item(*menu, "K1-item");
    // The new item must be as usable as the first and carry the same caption as K1, though it is a
    // separate action.
    QVERIFY(second && second->text() == form_->K1->text() && second->isEnabled());
    menu->close();
}

// Creates the application object that widgets need before it runs the tests. As the class with
// Q_OBJECT is declared in this source file, the code moc generates for it has to be included
// below.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
