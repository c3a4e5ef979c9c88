/*
 * Drives the main window's exchange with files: loading into Memo_In by dialog or drop, saving
 * Memo_Out, and the label that tells which charset a file was read as. init() gives each test a
 * new folder and a shown window whose error messages are collected in errors_. answerDialogs()
 * puts a runner in place of the dialogs, so that triggering a menu action runs to its end without
 * a user. The tests then compare the memos, the messages and the bytes on disk. The tests of Qt's
 * own dialog set no runner and type into it from a timer, because the action does not return until
 * the dialog closes.
 */
#include "child_process.h"
#include "memory_budget.h"
#include "test_support.h"
#include "charset_remark.h"
#include "fonts.h"
#include "local_path.h"
#include "main_window.h"
#include "memo_edit.h"
#include "memo_text.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <optional>
#include <unistd.h>

using namespace test_support;

namespace {



// Offers the files both as URLs and as text. The text makes the refusal tests strict: an area that
// takes dragged text would insert the paths unless it looks at the URLs first. The caller must
// keep the result alive while events use it, as they hold a bare pointer.
std::unique_ptr<QMimeData> FileDrag(const QStringList& paths) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    mime->setText(paths.join('\n'));
    return mime;
}

// Delivers a drag enter and, if accepted, a drop, as Qt does to a text area's viewport.
bool DragAndDrop(QWidget* target, const QMimeData* mime) {
    const QPoint at(20, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter gets no drop, as in a real drag, so false means refused at
    // either stage.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace

class FileExchangeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogs_haveTheirSettings();
    void open_loadsConfirmedFile();
    void open_windowsFile_readsItsText();
    void open_cancelChangesNothing();
    void open_showsWhatTheFileWasReadAs_data();
    void open_showsWhatTheFileWasReadAs();
    void open_failure_keepsTheRemark();
    void charsetRemark_staysAfterTheMenus();
    void charsetLabel_shortensTheNameFirst();
    void open_proposesLastConfirmedFile();
    void open_failure_reportsAndKeepsInput_data();
    void open_failure_reportsAndKeepsInput();
    void open_equalText_leavesCaret();
    void drop_onInput_loadsFirstLocalFile();
    void drop_failure_reportsAndKeepsInput();
    void nameNotUtf8_opensByDropAndDialog_data();
    void nameNotUtf8_opensByDropAndDialog();
    void drop_longPath_isLoadedWhole();
    void drop_filesRefusedEverywhereElse();
    void drop_textStillEditsOutput();
    void save_writesOutputArea();
    void save_keepsHardLink();
    void save_cancelTouchesNoFile();
    void save_failure_reportsAndKeepsOldFile();
    void save_realDialog_addsTxtToBareName();
    void open_realDialog_leavesNoCompletionList();
    void open_textBeyondMemory_refusedAndTypedTextKept();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // The dialog runner answers with these in turn; nothing means cancel.
    void answerDialogs(QList<std::optional<QString>> answers);

    // Held by pointer so that init() can replace it; the old folder is deleted from disk at that
    // moment.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    QStringList errors_;
    // The file selected in each dialog as it was run, in order; an empty string if there was none.
    QStringList proposed_;
};

void FileExchangeTest::init() {
    RegisterFontSubstitutes();
    dir_ = std::make_unique<QTemporaryDir>();
    form_ = std::make_unique<TForm1>();
    // One test object serves all the tests, so messages and proposals would carry over if they
    // were not cleared.
    errors_.clear();
    proposed_.clear();
    form_->setErrorReporter([this](const QString& m) { errors_ << m; });
    form_->show();
    // Tests of visibility and geometry need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

// The window goes while the lists that its error reporter writes to still exist.
void FileExchangeTest::cleanup() { form_.reset(); }

void FileExchangeTest::answerDialogs(QList<std::optional<QString>> answers) {
    // The runner owns a copy of the answers and takes one per dialog, hence the mutable lambda.
    // When they run out it cancels, so an empty list cancels from the first dialog on. A later
    // call to answerDialogs() replaces the runner together with any answers left.
    form_->setDialogRunner([this, answers](QFileDialog& dialog) mutable -> std::optional<QString> {
        proposed_ << dialog.selectedFiles().value(0);
        if (answers.isEmpty()) return std::nullopt;
        return answers.takeFirst();
    });
}

void FileExchangeTest::dialogs_haveTheirSettings() {
    QFileDialog& open = *form_->OpenDialog1;
    QCOMPARE(open.acceptMode(), QFileDialog::AcceptOpen);
    // AnyFile lets a name be confirmed that does not exist, so the program itself reports the
    // failure.
    QCOMPARE(open.fileMode(), QFileDialog::AnyFile);
    // Either form means no filter: the list may be empty or hold Qt's default entry.
    QVERIFY(open.nameFilters().isEmpty() || open.nameFilters() == QStringList{"All Files (*)"});
    // The save dialog is run and cancelled once before it is examined, so settings applied as late
    // as that run are covered too.
    answerDialogs({});
    form_->SaveAs1->trigger();
    QFileDialog& save = *form_->SaveDialog1;
    QCOMPARE(save.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(save.nameFilters(), QStringList{"テキストファイル (*.txt)"});
    QCOMPARE(save.defaultSuffix(), QStringLiteral("txt"));
    QVERIFY(save.testOption(QFileDialog::DontConfirmOverwrite));
}

void FileExchangeTest::open_loadsConfirmedFile() {
    // The mark at the start must not show up in the memo, and the bare \n reads back as \r\n.
    WriteBytes(path("in.txt"), "\xEF\xBB\xBF" "こんにちは\nラーメン");
    answerDialogs({path("in.txt")});
    form_->Open1->trigger();
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("こんにちは\r\nラーメン"));
    QVERIFY(errors_.isEmpty());
}

// The tests run under a UTF-8 locale: a file from Windows, in CP932, is not valid there.
void FileExchangeTest::open_windowsFile_readsItsText() {
    // 0x83 is a continuation byte in UTF-8 and cannot begin a character, so the file fails as
    // UTF-8 at its first byte.
    WriteBytes(path("cp932.txt"), "\x83\x56\x83\x74\x83\x67JIS\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7\x81\x42\r\n");
    answerDialogs({path("cp932.txt")});
    form_->Open1->trigger();
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("シフトJISのファイルです。\r\n"));
    QVERIFY(errors_.isEmpty());
}

void FileExchangeTest::open_cancelChangesNothing() {
    WriteMemoText(*form_->Memo_In, QStringLiteral("keep"));
    answerDialogs({std::nullopt});
    form_->Open1->trigger();
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("keep"));
    QVERIFY(errors_.isEmpty());
}

void FileExchangeTest::open_showsWhatTheFileWasReadAs_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("toolTip");  // after the path
    // A save writes this same charset, so the label has no note about saving; the rows read as
    // something else do.
    QTest::newRow("the locale's") << QByteArray("かな") << "f.txt: UTF-8" << " を UTF-8 として読み込みました。";
    QTest::newRow("windows'") << QByteArray("\x83\x65\x83\x58\x83\x67") << "f.txt: CP932（保存は UTF-8）"
                              << " を Windows の Shift_JIS (CP932) として読み込みました。\n"
                                 "「結果を保存」は UTF-8 (BOM 付き) で書き込みます。";
    // FF FE marks little-endian UTF-16, so 4B 30 is read as 0x304B, which is か.
    QTest::newRow("utf-16 by its mark") << QByteArray("\xFF\xFE\x4B\x30", 4) << "f.txt: UTF-16LE（保存は UTF-8）"
                                        << " を UTF-16LE として読み込みました。\n"
                                           "「結果を保存」は UTF-8 (BOM 付き) で書き込みます。";
    // E9 must be followed by a continuation byte in UTF-8 and by a trail byte of at least 0x40 in
    // CP932; a space is neither. As the text fits neither charset, it is read as the locale's,
    // with the bad bytes replaced.
    QTest::newRow("bytes replaced") << QByteArray("caf\xE9 cr\xE8me") << "f.txt: UTF-8（読めないバイトを置換）"
                                    << " を UTF-8 として読み込みました。\n"
                                       "UTF-8 として読めないバイトは U+FFFD (\uFFFD) に置き換えました。";
}

// The tests run under a UTF-8 locale, which is what a save writes.
void FileExchangeTest::open_showsWhatTheFileWasReadAs() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QString, toolTip);
    QLabel* remark = form_->Label_Charset;
    // No file has been loaded yet, so there is nothing to remark on.
    QVERIFY(!remark->isVisible());
    WriteBytes(path("f.txt"), bytes);
    answerDialogs({path("f.txt")});
    form_->Open1->trigger();
    QVERIFY(errors_.isEmpty());
    QVERIFY(remark->isVisible());
    QCOMPARE(remark->text(), label);
    QCOMPARE(remark->toolTip(), path("f.txt") + toolTip);
}

void FileExchangeTest::open_failure_keepsTheRemark() {
    WriteBytes(path("f.txt"), "\x83\x65\x83\x58\x83\x67");
    // The first file loads and the second does not exist. The memo still holds the first one's
    // text after the failure, so the remark must go on describing that file.
    answerDialogs({path("f.txt"), path("missing.txt")});
    form_->Open1->trigger();
    const QString before = form_->Label_Charset->toolTip();
    form_->Open1->trigger();
    QCOMPARE(errors_.size(), 1);
    QCOMPARE(form_->Label_Charset->toolTip(), before);
    QVERIFY(form_->Label_Charset->isVisible());
}

// In the menu bar's free room after the menus, whatever the window's size, and shortened
// to fit.
void FileExchangeTest::charsetRemark_staysAfterTheMenus() {
    const QString name = QStringLiteral("とても長い名前のファイルです、本当に長い名前のファイルです.txt");
    WriteBytes(path(name), "かな");
    form_->LoadIntoMemoIn(path(name));
    QLabel* remark = form_->Label_Charset;
    // The window grows and then shrinks, so the label has to take up new room and also give it
    // back.
    for (const QSize size : {QSize(764, 440), QSize(1000, 600), QSize(600, 300)}) {
        form_->resize(size);
        // Polls while the event loop delivers the resize; the layout is not done when resize()
        // returns.
        QTRY_COMPARE(form_->centralWidget()->width(), size.width());
        QCOMPARE(remark->parentWidget(), static_cast<QWidget*>(form_->MainMenu1));
        QVERIFY(remark->isVisible());
        QTRY_VERIFY(remark->x() > form_->MainMenu1->actionGeometry(form_->V1).right());
        QVERIFY(remark->geometry().right() < form_->MainMenu1->width());
        // The text itself must fit: the name is shortened in the string and not cut off by the
        // label's edge.
        QVERIFY(remark->fontMetrics().horizontalAdvance(remark->text()) <= remark->contentsRect().width());
        // Shortened in the middle: the start of the name, the last letter of its extension and the
        // charset stay.
        QVERIFY2(remark->text().startsWith(QStringLiteral("とて")) && remark->text().endsWith(QStringLiteral("t: UTF-8")), qPrintable(remark->text()));
    }
}

// The charset a save writes is what the label is there for: it stays whole while the name
// and then the note of replaced bytes give way.
void FileExchangeTest::charsetLabel_shortensTheNameFirst() {
    // Bytes replaced and a save in another charset: this gives a label with both notes, so the
    // order in which the parts give way can be seen.
    const CharsetRemark remark = DescribeLoadedFile(QStringLiteral("/tmp/とても長い名前のファイルです.txt"), "CP932", true,
                                                    charset::SaveFormatFor("UTF-8"));
    const QFontMetrics metrics = form_->Label_Charset->fontMetrics();
    const QString notes = QStringLiteral("CP932（読めないバイトを置換、保存は UTF-8）");
    const QString saveNote = QStringLiteral("保存は UTF-8）");
    QCOMPARE(CharsetLabelText(remark, metrics, 2000), QStringLiteral("とても長い名前のファイルです.txt: ") + notes);
    // Starts at the narrowest width that can hold the charset with its save note; below it the
    // checks in the loop could not be met.
    for (int width = metrics.horizontalAdvance(QStringLiteral("CP932（保存は UTF-8）")); width < 600; width += 7) {
        const QString text = CharsetLabelText(remark, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(text) <= width, qPrintable(text));
        QVERIFY2(text.endsWith(saveNote), qPrintable(text));
        // Either both notes are whole or the name is gone. ": " follows the name, so its absence
        // shows that the name was dropped before the note of replaced bytes was touched.
        QVERIFY2(text.endsWith(notes) || !text.contains(QStringLiteral(": ")), qPrintable(text));
    }
    // The label's own room in the window as it opens.
    const QString name = QStringLiteral("とても長い名前のファイルです、本当に長い名前のファイルです.txt");
    WriteBytes(path(name), "\x83\x65\x83\x58\x83\x67");
    form_->LoadIntoMemoIn(path(name));
    QVERIFY2(form_->Label_Charset->text().endsWith(QStringLiteral("CP932（保存は UTF-8）")),
             qPrintable(form_->Label_Charset->text()));
}

void FileExchangeTest::open_proposesLastConfirmedFile() {
    WriteBytes(path("a.txt"), "a");
    // One file confirmed, then two cancels. The third dialog shows that a cancel does not make the
    // window forget the confirmed file.
    answerDialogs({path("a.txt"), std::nullopt, std::nullopt});
    form_->Open1->trigger();
    form_->Open1->trigger();
    form_->Open1->trigger();
    QCOMPARE(proposed_.size(), 3);
    QCOMPARE(proposed_[1], path("a.txt"));
    QCOMPARE(proposed_[2], path("a.txt"));
}

void FileExchangeTest::open_failure_reportsAndKeepsInput_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing.txt" << "ファイル %1 は開けません。 No such file or directory ";
    QTest::newRow("invalid utf-8") << "bad.txt" << "ファイル %1 は開けません。 UTF-8 の印がありますが、正しい UTF-8 ではありません ";
}

void FileExchangeTest::open_failure_reportsAndKeepsInput() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    // The mark declares UTF-8, and FF does not occur in UTF-8. Such a file is refused, whereas the
    // unmarked files above are read as CP932 or with bytes replaced.
    WriteBytes(path("bad.txt"), "\xEF\xBB\xBF\xFF");
    WriteMemoText(*form_->Memo_In, QStringLiteral("keep"));
    answerDialogs({path(name)});
    form_->Open1->trigger();
    QCOMPARE(errors_, QStringList{message.arg(path(name))});
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("keep"));
    // A memo left with updates off after a failed load would no longer repaint.
    QVERIFY(form_->Memo_In->updatesEnabled());
}

void FileExchangeTest::open_equalText_leavesCaret() {
    WriteBytes(path("in.txt"), "abc\ndef");
    // The same text as the file's apart from the line break, which must not count as a difference.
    WriteMemoText(*form_->Memo_In, QStringLiteral("abc\r\ndef"));
    QTextCursor cursor = form_->Memo_In->textCursor();
    // Away from the start, where setting the text anew would put the caret.
    cursor.setPosition(5);
    form_->Memo_In->setTextCursor(cursor);
    // The revision grows with changes to the document, so an equal number shows that the text was
    // not written again, not even with the same content.
    const int revision = form_->Memo_In->document()->revision();
    answerDialogs({path("in.txt")});
    form_->Open1->trigger();
    QCOMPARE(form_->Memo_In->textCursor().position(), 5);
    QCOMPARE(form_->Memo_In->document()->revision(), revision);
}

void FileExchangeTest::drop_onInput_loadsFirstLocalFile() {
    WriteBytes(path("first.txt"), "最初");
    WriteBytes(path("second.txt"), "二番目");
    const auto mime = FileDrag({path("first.txt"), path("second.txt")});
    QVERIFY(DragAndDrop(form_->Memo_In->viewport(), mime.get()));
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("最初"));
    QVERIFY(errors_.isEmpty());
}

void FileExchangeTest::nameNotUtf8_opensByDropAndDialog_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    // The bytes that are not valid UTF-8 are escaped and the rest stays as it is. In the second
    // name 0x65, 0x58 and 0x67 are the ASCII letters e, X and g, so just the 0x83 before each is
    // escaped.
    QTest::newRow("latin-1 é") << QByteArray("caf\xE9.txt") << QStringLiteral("caf\\xE9.txt");
    // As unzip writes the names of a Windows archive.
    QTest::newRow("shift_jis") << QByteArray("\x83\x65\x83\x58\x83\x67.txt") << QStringLiteral("\\x83e\\x83X\\x83g.txt");
}

// The name's bytes as they are, whatever the locale: the drop's URL keeps them, and so does
// the URL a desktop's file dialog gives; messages and the label show them escaped.
void FileExchangeTest::nameNotUtf8_opensByDropAndDialog() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    // The path is put together as bytes and the file made with the system's calls, because a
    // QString cannot be relied on to carry this name unchanged.
    const QByteArray native = QFile::encodeName(dir_->path()) + '/' + name;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    // Two characters of three bytes each in UTF-8 make the 6.
    QCOMPARE(::write(fd, "中身", 6), ssize_t(6));
    ::close(fd);
    const QUrl url = QUrl::fromEncoded("file://" + QByteArray(native).toPercentEncoding("/"));
    QVERIFY(url.isLocalFile());

    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({url});
    QVERIFY(DragAndDrop(form_->Memo_In->viewport(), mime.get()));
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("中身"));
    QVERIFY(errors_.isEmpty());
    QVERIFY2(form_->Label_Charset->text().startsWith(shown), qPrintable(form_->Label_Charset->text()));

    // Emptied so that the next check cannot pass on the text left by the drop.
    WriteMemoText(*form_->Memo_In, QString());
    // The path as a QString, from which opening must get back to the very bytes of the name.
    const std::optional<QString> chosen = LocalPathOf(url);
    QVERIFY(chosen);
    answerDialogs({*chosen});
    form_->Open1->trigger();
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("中身"));

    // With the file gone the same choice must fail, which brings the name into an error message.
    QVERIFY(::unlink(native.constData()) == 0);
    answerDialogs({*chosen});
    form_->Open1->trigger();
    QCOMPARE(errors_, QStringList{QStringLiteral("ファイル %1/%2 は開けません。 No such file or directory ")
                                      .arg(dir_->path(), shown)});
}

void FileExchangeTest::drop_failure_reportsAndKeepsInput() {
    // A folder is a local path too, so the refusal comes from reading it and not from the drag.
    // The result of DragAndDrop is left unchecked: the message and the kept text are what count.
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    WriteMemoText(*form_->Memo_In, QStringLiteral("keep"));
    const auto mime = FileDrag({path("folder")});
    DragAndDrop(form_->Memo_In->viewport(), mime.get());
    QCOMPARE(errors_, QStringList{QStringLiteral("ファイル %1 は開けません。 Is a directory ").arg(path("folder"))});
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("keep"));
}

void FileExchangeTest::drop_longPath_isLoadedWhole() {
    // Each turn below adds 13 characters, which are 37 bytes in UTF-8. The whole path thus goes
    // well past 255 bytes, while each folder's name stays below that usual limit for a single
    // name.
    QString folder = dir_->path();
    while (folder.size() < 400) folder += QStringLiteral("/とても長いフォルダの名前");
    QVERIFY(QDir().mkpath(folder));
    WriteBytes(folder + "/中身.txt", "深い");
    const auto mime = FileDrag({folder + "/中身.txt"});
    QVERIFY(DragAndDrop(form_->Memo_In->viewport(), mime.get()));
    QVERIFY(errors_.isEmpty());
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("深い"));
}

void FileExchangeTest::drop_filesRefusedEverywhereElse() {
    WriteBytes(path("in.txt"), "text");
    const auto mime = FileDrag({path("in.txt")});
    // The output area takes dragged text, and FileDrag() offers the path as text too, so it has to
    // refuse because of the URLs.
    for (QWidget* target : {static_cast<QWidget*>(form_->Memo_Out->viewport()), static_cast<QWidget*>(form_->Button_JB),
                            form_->centralWidget(), static_cast<QWidget*>(form_.get())}) {
        QVERIFY2(!DragAndDrop(target, mime.get()), qPrintable(target->objectName()));
    }
    // Neither the file's text nor its path got into a memo.
    QVERIFY(ReadMemoText(*form_->Memo_Out).isEmpty());
    QVERIFY(ReadMemoText(*form_->Memo_In).isEmpty());
}

void FileExchangeTest::drop_textStillEditsOutput() {
    // Text without URLs, the counterpart of the refusals above: turning files away must not turn
    // off ordinary dragging of text.
    QMimeData mime;
    mime.setText(QStringLiteral("引きずった文"));
    QVERIFY(DragAndDrop(form_->Memo_Out->viewport(), &mime));
    QCOMPARE(ReadMemoText(*form_->Memo_Out), QStringLiteral("引きずった文"));
}

void FileExchangeTest::save_writesOutputArea() {
    WriteMemoText(*form_->Memo_Out, QStringLiteral("かば\r\nきび"));
    answerDialogs({path("out.txt")});
    form_->SaveAs1->trigger();
    QVERIFY(errors_.isEmpty());
    // The tests run under a UTF-8 locale.
    QCOMPARE(ReadBytes(path("out.txt")), QByteArray("\xEF\xBB\xBF" "かば\r\nきび"));
}

// Saving keeps the file the same file: a second name sees the new text.
void FileExchangeTest::save_keepsHardLink() {
    WriteBytes(path("out.txt"), "old");
    // Both names now lead to the same file. A save that wrote a new file and renamed it over
    // out.txt would leave "old" under second.txt.
    QCOMPARE(::link(QFile::encodeName(path("out.txt")).constData(), QFile::encodeName(path("second.txt")).constData()), 0);
    WriteMemoText(*form_->Memo_Out, QStringLiteral("new"));
    answerDialogs({path("out.txt")});
    form_->SaveAs1->trigger();
    QVERIFY(errors_.isEmpty());
    QCOMPARE(ReadBytes(path("second.txt")), QByteArray("\xEF\xBB\xBF" "new"));
}

void FileExchangeTest::save_cancelTouchesNoFile() {
    WriteMemoText(*form_->Memo_Out, QStringLiteral("x"));
    answerDialogs({std::nullopt});
    form_->SaveAs1->trigger();
    // No empty or temporary file may be left behind either.
    QVERIFY(QDir(dir_->path()).isEmpty());
}

void FileExchangeTest::save_failure_reportsAndKeepsOldFile() {
    // A plain file used as if it were a folder: creating plain/out.txt fails for any user, even
    // one whom permissions would not stop.
    WriteBytes(path("plain"), "old");
    WriteMemoText(*form_->Memo_Out, QStringLiteral("new"));
    answerDialogs({path("plain/out.txt")});
    form_->SaveAs1->trigger();
    QCOMPARE(errors_, QStringList{QStringLiteral("ファイル \"%1\" を作成できません。Not a directory").arg(path("plain/out.txt"))});
    QCOMPARE(ReadMemoText(*form_->Memo_Out), QStringLiteral("new"));
    QCOMPARE(ReadBytes(path("plain")), QByteArray("old"));
}

// Through Qt's own dialog: a name typed without an extension is saved with ".txt".
void FileExchangeTest::save_realDialog_addsTxtToBareName() {
    WriteMemoText(*form_->Memo_Out, QStringLiteral("abc"));
    // A native dialog has no Qt line edit to find and type into.
    form_->SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    form_->SaveDialog1->setDirectory(dir_->path());
    bool typed = false;
    // Set up before the trigger, which blocks in the dialog's own event loop; the timer fires
    // there, once the dialog is open.
    QTimer::singleShot(0, this, [&] {
        QFileDialog* dialog = &*form_->SaveDialog1;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Closes the dialog so that the trigger returns and the check of typed fails; otherwise
        // the test would hang.
        if (!edit) return dialog->reject();
        edit->setText(QStringLiteral("result"));
        typed = true;
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form_->SaveAs1->trigger();
    QVERIFY(typed);
    QVERIFY(errors_.isEmpty());
    // a, b and c are hex digits, so without the break in the literal \xBF would read on as
    // \xBFabc, too large for a char.
    QCOMPARE(ReadBytes(path("result.txt")), QByteArray("\xEF\xBB\xBF" "abc"));
}

// Through Qt's own dialog, twice: a typed name confirmed with Enter leaves no completion
// list on the screen, and the next key reaches the window.
void FileExchangeTest::open_realDialog_leavesNoCompletionList() {
    WriteBytes(path("kana.txt"), "か");
    WriteBytes(path("kanji.txt"), "漢");
    form_->OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    form_->OpenDialog1->setDirectory(dir_->path());
    // Both names begin with "kan", so typing one gives the completion list something to offer. In
    // the second round the dialog has been used before.
    for (const QString& name : {QStringLiteral("kana.txt"), QStringLiteral("kanji.txt")}) {
        bool typed = false;
        QTimer::singleShot(0, this, [&] {
            QFileDialog* dialog = &*form_->OpenDialog1;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit) return dialog->reject();
            // Typed over the proposed name, as a user would.
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, name);
            typed = true;
            // Keys go where a user's go: to the completion list while it is open.
            QWidget* popup = QApplication::activePopupWidget();
            QTest::keyClick(popup ? popup : static_cast<QWidget*>(edit), Qt::Key_Return);
            // A list with a chosen entry takes the first Enter, as it does for a user.
            if (dialog->isVisible()) QTest::keyClick(edit, Qt::Key_Return);
            // Last resort: a dialog still open would keep the trigger from returning. Rejected, it
            // loads nothing, and the text check fails instead.
            if (dialog->isVisible()) dialog->reject();
        });
        form_->Open1->trigger();
        QVERIFY(typed);
        QVERIFY(errors_.isEmpty());
        // Lets events run, so that a list shown late would be on the screen for the checks.
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());
        // A popup can be visible without being the active one, so the top-level windows are
        // searched too.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!(widget->isVisible() && widget->windowType() == Qt::Popup), qPrintable(widget->objectName()));
    }
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("漢"));
    form_->Memo_In->setFocus();
    // With the caret at the end, the typed letter lands after the loaded text, which shows that
    // the key reached the memo.
    QTest::keyClick(form_->Memo_In, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form_->Memo_In, QStringLiteral("o"));
    QCOMPARE(ReadMemoText(*form_->Memo_In), QStringLiteral("漢o"));
}

// Qt's text document does not survive running out of memory: a text that would not fit
// is refused before it gets there.
void FileExchangeTest::open_textBeyondMemory_refusedAndTypedTextKept() {
    if (kUnderAddressSanitizer) QSKIP("RLIMIT_AS and AddressSanitizer's shadow memory do not mix");
    // Four bytes a line make a file of 20 MB, but also five million paragraphs, and the document's
    // bookkeeping for each costs far more than its text.
    WriteBytes(path("lines.txt"), QByteArray("あ\n").repeated(5 * 1000 * 1000));
    WriteMemoText(*form_->Memo_In, QStringLiteral("手で書いた"));
    answerDialogs({path("lines.txt")});
    // In a child, so that the limit does not bind the other tests and a crash ends the child
    // alone, showing up as a status other than 0.
    const int status = RunInChild([&] {
        // 300 << 20 is 300 MiB on top of the address space already in use, so the room is the same
        // however large the process is. The hard limit is asked for as infinite; if that is not
        // permitted, the child ends with 3.
        const rlimit limit{rlim_t(*ReadMemoryReadings().addressSpaceUsed + (300 << 20)), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
        form_->Open1->trigger();
        // 1 means that the error was missing or a different one, 2 that the typed text was lost, 0
        // that both are right.
        if (errors_ != QStringList{QStringLiteral("テキストがメモの容量を超えています")}) return 1;
        return ReadMemoText(*form_->Memo_In) == QStringLiteral("手で書いた") ? 0 : 2;
    });
    QCOMPARE(status, 0);
}

// Creates a QApplication, which the widgets need, unlike the two suites above.
QTEST_MAIN(FileExchangeTest)
#include "test_file_exchange.moc"
