#include "main_window.h"

#include "about_box.h"
#include "busy_pointer.h"
#include "charset_remark.h"
#include "error_box.h"
#include "file_error_message.h"
#include "fonts.h"
#include "memo_edit.h"
#include "memo_text.h"
#include "memory_budget.h"
#include "reading_menu.h"
#include "text_file_load.h"
#include "text_file_save.h"
#include "window_layout.h"

#include "charset/error.h"
#include "charset/locale_charset.h"
#include "charset/system_text.h"
#include "engine/engine.h"
#include "files/error.h"
#include "reading/kanji_reader.h"
#include "reading/word_reader.h"
#include "utf/code_points.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <new>
#include <system_error>

TForm1* Form1 = nullptr;

namespace {

// Why the readings cannot be had, and what helps: installing the package only where it is
// missing, reinstalling it only where its own file is damaged.
QString DictionaryMessage(const reading::DictionaryError& error) {
    const QString file = QString::fromLocal8Bit(error.file());
    const QString detail = QString::fromLocal8Bit(error.detail());
    const QString package = QString::fromUtf8(reading::kDictionaryPackage);
    switch (error.cause()) {
    case reading::DictionaryError::Cause::Missing:
        return QStringLiteral("漢字の読みに使う辞書がありません。パッケージ %1 をインストールしてください（%2）")
            .arg(package, detail);
    case reading::DictionaryError::Cause::Broken:
        if (error.packaged())
            return QStringLiteral("漢字の読みに使う辞書のファイル %1 が壊れています（%2）。パッケージ %3 を入れ直してください")
                .arg(file, detail, package);
        return QStringLiteral("漢字の読みに使う辞書のファイル %1 が壊れています（%2）").arg(file, detail);
    case reading::DictionaryError::Cause::Unsupported: {
        QStringList supported;
        for (const std::string_view name : reading::kSupportedDictionaries)
            supported << QString::fromUtf8(name.data(), qsizetype(name.size()));
        return QStringLiteral("辞書 %1 は漢字の読みに使えません（%2）。使える辞書は %3 です")
            .arg(file, detail, supported.join(QStringLiteral("、")));
    }
    }
    return detail;
}

// QLineEdit's limit, at which a longer paste is cut short.
constexpr int kLongestTypedReading = 32767;

constexpr int kClientWidth = 764;
constexpr int kClientHeight = 421;
constexpr int kCharsetLabelGap = 12;

using utf::View;

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// A menu item's text shows an ampersand as written.
QString MenuText(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

// The result as a QString without copying it: the area copies what it keeps, and the
// copy of a long text is not free.
QString Over(const std::u16string& s) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      OpenDialog1(this, QStringLiteral("OpenDialog1"),
                  [](QFileDialog& dialog) {
                      dialog.setAcceptMode(QFileDialog::AcceptOpen);
                      dialog.setFileMode(QFileDialog::AnyFile);
                  }),
      SaveDialog1(this, QStringLiteral("SaveDialog1"),
                  [](QFileDialog& dialog) {
                      dialog.setAcceptMode(QFileDialog::AcceptSave);
                      dialog.setFileMode(QFileDialog::AnyFile);
                      dialog.setDefaultSuffix(QStringLiteral("txt"));
                      dialog.setOption(QFileDialog::DontConfirmOverwrite);
                  }),
      translateJB_(engine::TranslateJB),
      translateBJ_(engine::TranslateBJ),
      dialogRunner_([](QFileDialog& dialog) -> std::optional<QString> {
          if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
          return dialog.selectedFiles().constFirst();
      }),
      errorReporter_([this](const QString& message) { ShowErrorBox(this, message); }),
      readingAsker_([this](const QString& word, const QString& reading) -> std::optional<QString> {
          bool ok = false;
          const QString typed = QInputDialog::getText(this, QStringLiteral("読みを入力"),
                                                      QStringLiteral("「%1」の読み:").arg(word), QLineEdit::Normal,
                                                      reading, &ok);
          if (!ok) return std::nullopt;
          return typed;
      }),
      chosenReadings_(std::make_unique<ChosenReadings>()) {
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("マゼコ"));
    setFont(DesignFont(QStringLiteral("メイリオ"), 13));
    createControls();
    createMenu();
    connectHandlers();
    connectUndo();
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    Memo_In->setFocus();
    // The window exists from here on, hidden until it is shown.
    create();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    const QFont memoFont = DesignFont(QStringLiteral("ＭＳ ゴシック"), 13);
    auto makeMemo = [&](const char* name) {
        auto* memo = new MemoEdit(client);
        memo->setObjectName(QString::fromLatin1(name));
        memo->setFont(memoFont);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(true);
        return memo;
    };
    Memo_In = makeMemo("Memo_In");
    Memo_In->setGeometry(0, 0, kClientWidth, 169);
    Memo_Out = makeMemo("Memo_Out");
    Memo_Out->setGeometry(0, 256, kClientWidth, 165);
    // What a screen reader says: the areas have no visible label, and the swap button's
    // caption is two arrows.
    Memo_In->setAccessibleName(QStringLiteral("日本語のテキスト"));
    Memo_In->setAccessibleDescription(
        QStringLiteral("翻訳するテキストです。モニョ語→日本語のときは、ここにモニョ語を入れます。"));
    Memo_Out->setAccessibleName(QStringLiteral("モニョ語のテキスト"));
    Memo_Out->setAccessibleDescription(
        QStringLiteral("翻訳の結果です。モニョ語→日本語のときは、ここに日本語が入ります。"));

    auto makeButton = [&](const char* name, const QString& caption, int left, int width) {
        auto* button = new QPushButton(caption, client);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, 192, width, 25);
        button->setAutoDefault(false);
        button->installEventFilter(this);
        return button;
    };
    Button_Exc = makeButton("Button_Exc", QStringLiteral("↓↑"), 392, 75);
    Button_Exc->setAccessibleName(QStringLiteral("上下のテキストを入れ替え"));
    Button_Exc->setAccessibleDescription(QStringLiteral("上のテキストと下のテキストを入れ替えます。"));
    Button_JB = makeButton("Button_JB", QStringLiteral("日本語→モニョ語"), 8, 153);
    Button_BJ = makeButton("Button_BJ", QStringLiteral("モニョ語→日本語"), 201, 161);

    // Not a status line, which the window does not have, nor a box to dismiss on every
    // open: a quiet remark in the free room after the buttons, there when a save is chosen.
    Label_Charset = new QLabel(client);
    Label_Charset->setObjectName(QStringLiteral("Label_Charset"));
    Label_Charset->setGeometry(Button_Exc->geometry().right() + 1 + kCharsetLabelGap, 192,
                               kClientWidth - Button_Exc->geometry().right() - 1 - 2 * kCharsetLabelGap, 25);
    Label_Charset->setTextFormat(Qt::PlainText);
    Label_Charset->hide();

    setTabOrder(Memo_In, Memo_Out);
    setTabOrder(Memo_Out, Button_Exc);
    setTabOrder(Button_Exc, Button_JB);
    setTabOrder(Button_JB, Button_BJ);
}

void TForm1::createMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
    File1->setObjectName(QStringLiteral("File1"));
    Open1 = File1->addAction(QStringLiteral("開く(&O)..."));
    Open1->setObjectName(QStringLiteral("Open1"));
    SaveAs1 = File1->addAction(QStringLiteral("結果を保存(&S)..."));
    SaveAs1->setObjectName(QStringLiteral("SaveAs1"));
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = File1->addAction(QStringLiteral("終了(&X)"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    V1 = MainMenu1->addAction(QStringLiteral("バージョン情報(&V)"));
    V1->setObjectName(QStringLiteral("V1"));

    K1 = new QAction(QStringLiteral("漢字をかなに(&K)"), this);
    K1->setObjectName(QStringLiteral("K1"));
}

void TForm1::connectHandlers() {
    connect(Button_Exc, &QPushButton::clicked, this, [this] { guarded([this] { Button_ExcClick(); }); });
    connect(Button_JB, &QPushButton::clicked, this, [this] { guarded([this] { Button_JBClick(); }); });
    connect(Button_BJ, &QPushButton::clicked, this, [this] { guarded([this] { Button_BJClick(); }); });
    connect(Open1, &QAction::triggered, this, [this] { guarded([this] { Open1Click(); }); });
    connect(SaveAs1, &QAction::triggered, this, [this] { guarded([this] { SaveAs1Click(); }); });
    connect(Exit1, &QAction::triggered, this, [this] { guarded([this] { Exit1Click(); }); });
    connect(V1, &QAction::triggered, this, [this] { guarded([this] { V1Click(); }); });
    // Queued: the work starts once the menu that fired it has closed; the busy pointer's
    // event processing would otherwise delete the menu under its own key or mouse handler.
    connect(K1, &QAction::triggered, this, [this] { guarded([this] { K1Click(); }); }, Qt::QueuedConnection);
    connect(Memo_In, &MemoEdit::contextMenuReady, this, [this](QMenu* menu, int position, bool character) {
        guarded([this, menu, position, character] { addWordReadings(*menu, position, character); });
        guarded([this, menu] { addK1(*menu); });
    });
    Memo_In->setFileDropHandler([this](const QString& path) { guarded([this, &path] { LoadIntoMemoIn(path); }); });
}

void TForm1::connectUndo() {
    const struct {
        MemoEdit* memo;
        LinkedUndo::Area area;
    } areas[] = {{Memo_In, LinkedUndo::Area::In}, {Memo_Out, LinkedUndo::Area::Out}};
    for (const auto& [memo, area] : areas) {
        connect(memo->document(), &QTextDocument::undoCommandAdded, this, [this, area] {
            undoLinks_.Added(area, replacing_);
            if (area == LinkedUndo::Area::In) followWords([this] { readWords_.StepAdded(); });
        });
        connect(memo, &MemoEdit::undoAsked, this, [this] { guarded([this] { undoOrRedo(true); }); });
        connect(memo, &MemoEdit::redoAsked, this, [this] { guarded([this] { undoOrRedo(false); }); });
    }
    // Qt tells of a new step before the change it makes, so the words the step starts from
    // are kept before they follow the change. A typed character is told as a change of
    // its whole line: the memory finds what the change left in place.
    connect(Memo_In->document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        if (undoingIn_) return;
        const QTextDocument& document = *Memo_In->document();
        followWords([&] {
            readWords_.Changed(position, removed, added, [&document](std::u16string_view reading, int start) {
                for (std::size_t i = 0; i < reading.size(); ++i)
                    if (document.characterAt(start + int(i)).unicode() != reading[i]) return false;
                return true;
            });
        });
    });
    auto* undo = new QShortcut(this);
    undo->setKeys(MemoEdit::UndoKeys());
    connect(undo, &QShortcut::activated, this, [this] { guarded([this] { undoOrRedo(true); }); });
    auto* redo = new QShortcut(this);
    redo->setKeys(MemoEdit::RedoKeys());
    connect(redo, &QShortcut::activated, this, [this] { guarded([this] { undoOrRedo(false); }); });
}

void TForm1::undoOrRedo(bool undo) {
    const QWidget* focus = QApplication::focusWidget();
    const LinkedUndo::Focus where = focus == Memo_In    ? LinkedUndo::Focus::In
                                    : focus == Memo_Out ? LinkedUndo::Focus::Out
                                                        : LinkedUndo::Focus::Elsewhere;
    const LinkedUndo::Areas areas = undo ? undoLinks_.UndoTargets(where) : undoLinks_.RedoTargets(where);
    const struct {
        bool wanted;
        MemoEdit* memo;
        LinkedUndo::Area area;
    } targets[] = {{areas.in, Memo_In, LinkedUndo::Area::In}, {areas.out, Memo_Out, LinkedUndo::Area::Out}};
    for (const auto& [wanted, memo, area] : targets) {
        if (!wanted) continue;
        const bool in = area == LinkedUndo::Area::In;
        if (undo && memo->document()->isUndoAvailable()) {
            {
                const QScopedValueRollback moving(undoingIn_, in);
                memo->undo();
            }
            undoLinks_.Undone(area);
            if (in) followWords([this] { readWords_.Undone(); });
        } else if (!undo && memo->document()->isRedoAvailable()) {
            {
                const QScopedValueRollback moving(undoingIn_, in);
                memo->redo();
            }
            undoLinks_.Redone(area);
            if (in) followWords([this] { readWords_.Redone(); });
        }
    }
}

template <typename Writes>
void TForm1::asReplacement(Writes&& writes) {
    replacing_ = undoLinks_.NewReplacement();
    const auto done = qScopeGuard([this] { replacing_ = 0; });
    writes();
}

// Called while the area changes, where no message can be shown: a memory that could not
// follow (no memory left) may be out of step, which the menu finds out, since it offers
// only a word whose reading still stands where it is remembered.
template <typename Follow>
void TForm1::followWords(Follow&& follow) noexcept {
    try {
        follow();
    } catch (...) {
    }
}

template <typename Handler>
void TForm1::guarded(Handler&& handler) noexcept {
    QString message;
    try {
        handler();
        return;
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("メモリが足りません");
    } catch (const files::Error& e) {
        message = WindowMessage(e);
    } catch (const charset::Error& e) {
        message = WindowMessage(e);
    } catch (const std::system_error& e) {
        message = charset::SystemErrorText(e.code().value());
    } catch (const reading::DictionaryError& e) {
        message = DictionaryMessage(e);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("予期しないエラーが発生しました");
    }
    try {
        errorReporter_(message);
    } catch (...) {
        // Nothing is left to report with; the event loop must not see it.
    }
}

void TForm1::setTranslators(Translator jb, Translator bj) {
    translateJB_ = std::move(jb);
    translateBJ_ = std::move(bj);
}

void TForm1::setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }
void TForm1::setErrorReporter(ErrorReporter reporter) { errorReporter_ = std::move(reporter); }
void TForm1::setReadingAsker(ReadingAsker asker) { readingAsker_ = std::move(asker); }

void TForm1::setReadingDictionary(const QString& folder) {
    readingDictionary_ = folder;
    wordReader_.reset();
}

// Enter and keypad Enter press the focused button, as on every desktop; a push button
// outside a dialog takes only Space by itself.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !key->isAutoRepeat()) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    guarded([this] { FormResize(); });
}

// The window manager's frame and title bar count, as does our menu bar.
int TForm1::outerHeight() const { return frameGeometry().height(); }

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The frame's size is known only once the window manager has framed the window, which
    // moves it without resizing it.
    if (outerHeight() != laidOutForHeight_) guarded([this] { FormResize(); });
}

void TForm1::FormResize() {
    laidOutForHeight_ = outerHeight();
    const int clientWidth = centralWidget()->width();
    const int clientHeight = centralWidget()->height();
    const WindowLayout layout = ComputeWindowLayout(laidOutForHeight_);
    // A height at or below zero shows as an empty area.
    Memo_In->setGeometry(0, 0, clientWidth, std::max(0, layout.memoInHeight));
    const int outHeight = std::max(0, layout.memoOutHeight);
    Memo_Out->setGeometry(0, clientHeight - outHeight, clientWidth, outHeight);
    Button_JB->move(Button_JB->x(), layout.buttonJBTop);
    Button_BJ->move(Button_BJ->x(), layout.buttonBJTop);
    Button_Exc->move(Button_Exc->x(), layout.buttonExcTop);
    placeCharsetLabel();
}

void TForm1::placeCharsetLabel() {
    const int left = Button_Exc->geometry().right() + 1 + kCharsetLabelGap;
    const int width = std::max(0, centralWidget()->width() - left - kCharsetLabelGap);
    Label_Charset->setGeometry(left, Button_Exc->y(), width, Button_Exc->height());
    if (loadedReading_.isEmpty()) return;
    const QFontMetrics metrics = Label_Charset->fontMetrics();
    const QString reading = QStringLiteral(": ") + loadedReading_;
    const int nameRoom = width - metrics.horizontalAdvance(reading);
    const QString name = metrics.elidedText(loadedName_, Qt::ElideMiddle, std::max(0, nameRoom));
    Label_Charset->setText(metrics.elidedText(name + reading, Qt::ElideRight, width));
}

void TForm1::Button_JBClick() {
    const BusyPointer busy;
    const std::u16string result = translateJB_(View(ReadMemoText(*Memo_In)));
    asReplacement([&] { WriteMemoText(*Memo_Out, Over(result)); });
}

void TForm1::Button_BJClick() {
    const BusyPointer busy;
    const std::u16string result = translateBJ_(View(ReadMemoText(*Memo_In)));
    asReplacement([&] { WriteMemoText(*Memo_Out, Over(result)); });
}

void TForm1::Button_ExcClick() {
    const BusyPointer busy;
    const QString a = ReadMemoText(*Memo_In);
    const QString b = ReadMemoText(*Memo_Out);
    // Both or neither: a swap half done would lose a text. Checked once for both: a
    // second check between the two writes could refuse the second alone.
    EnsureAreasCanHold({a, b});
    asReplacement([&] {
        WriteCheckedMemoText(*Memo_In, b);
        WriteCheckedMemoText(*Memo_Out, a);
    });
    // Kana that stood where a read word stood are no reading of its kanji.
    followWords([this] { readWords_.Forget(); });
}

void TForm1::Exit1Click() { close(); }

void TForm1::V1Click() {
    if (AboutBox) AboutBox->exec();
}

std::optional<QString> TForm1::runDialog(QFileDialog& dialog) {
    // The dialog proposes what it confirmed last; a cancel leaves that as it was. Given
    // before showing: given to the closed dialog, the name would wake its completer.
    if (const auto last = confirmed_.constFind(&dialog); last != confirmed_.cend()) dialog.selectFile(*last);
    const std::optional<QString> path = dialogRunner_(dialog);
    // A name typed and confirmed with Enter leaves the name completer's list open over the
    // window, where it would take the next key.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>())
        if (completer->popup()) completer->popup()->hide();
    if (path) confirmed_.insert(&dialog, *path);
    // Let the closed dialog leave the screen before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return path;
}

void TForm1::Open1Click() {
    if (const std::optional<QString> path = runDialog(*OpenDialog1)) LoadIntoMemoIn(*path);
}

void TForm1::SaveAs1Click() {
    SaveDialog1->setNameFilter(QStringLiteral("テキストファイル (*.txt)"));
    if (const std::optional<QString> path = runDialog(*SaveDialog1)) {
        const BusyPointer busy;
        SaveTextFile(*path, ReadMemoText(*Memo_Out));
    }
}

void TForm1::LoadIntoMemoIn(const QString& path) {
    const BusyPointer busy;
    // Read and decoded in full first, so that a failure leaves the area as it was.
    const LoadedText loaded = LoadTextFile(path);
    {
        Memo_In->setUpdatesEnabled(false);
        const auto redraw = qScopeGuard([this] { Memo_In->setUpdatesEnabled(true); });
        asReplacement([&] { WriteMemoText(*Memo_In, loaded.text); });
        followWords([this] { readWords_.Forget(); });
    }
    // Saving writes the locale's charset, which may not be the file's: that shows here
    // before any save can change a file.
    const CharsetRemark remark = DescribeLoadedFile(path, loaded.charset, loaded.replaced, charset::LocaleCharset());
    loadedName_ = remark.fileName;
    loadedReading_ = remark.reading;
    Label_Charset->setToolTip(remark.toolTip);
    Label_Charset->setAccessibleDescription(remark.toolTip);
    placeCharsetLabel();
    Label_Charset->show();
}

// The dictionary is loaded when the menu first asks for it, not at start-up; while it is
// missing, each opening of the menu looks again, so that installing it is enough.
reading::WordReader& TForm1::wordReader() {
    if (!wordReader_) {
        const BusyPointer busy;
        wordReader_ = std::make_unique<reading::WordReader>(QFile::encodeName(readingDictionary_).toStdString());
    }
    return *wordReader_;
}

// Each menu has an item of its own that triggers K1: menus are deleted once closed, and a
// screen reader keeps what it learnt of an item for the first menu that showed it.
void TForm1::addK1(QMenu& menu) {
    menu.setToolTipsVisible(true);
    try {
        wordReader();
        K1->setEnabled(true);
        K1->setToolTip(QString());
    } catch (const reading::DictionaryError& e) {
        K1->setEnabled(false);
        K1->setToolTip(DictionaryMessage(e));
    }
    menu.addSeparator();
    auto* item = new QAction(K1->text(), &menu);
    item->setObjectName(QStringLiteral("K1-item"));
    item->setEnabled(K1->isEnabled());
    item->setToolTip(K1->toolTip());
    connect(item, &QAction::triggered, K1, &QAction::trigger);
    menu.addAction(item);
}

void TForm1::rememberReadWords(const QString& source, const std::vector<reading::Word>& words, int base) {
    readWords_.Remember(PlacedReadWords(View(source), words, base));
}

// A separate step from the translation, so that the user can correct a misread name in
// Memo_In before translating it.
void TForm1::K1Click() { readKanjiInMemoIn(Memo_In->textCursor()); }

bool TForm1::readKanjiInMemoIn(QTextCursor range) {
    const BusyPointer busy;
    reading::WordReader& reader = wordReader();
    if (!range.hasSelection()) {
        const QString text = ReadMemoText(*Memo_In);
        const std::vector<reading::Word> words = reader.Words(View(text));
        if (words.empty()) return false;
        const std::u16string read = reading::WithReadings(View(text), words);
        asReplacement([&] { WriteMemoText(*Memo_In, Over(read)); });
        rememberReadWords(text, words, 0);
        return true;
    }
    const QString selected = range.selectedText();  // line breaks as U+2029, which insertText takes back
    const std::vector<reading::Word> words = reader.Words(View(selected));
    const std::u16string result = reading::WithReadings(View(selected), words);
    const QString read = Over(result);
    if (read == selected) return false;
    EnsureAreasCanHold({ReadMemoText(*Memo_In), read});
    const int start = range.selectionStart();
    asReplacement([&] {
        range.beginEditBlock();
        range.insertText(read);
        range.endEditBlock();
    });
    rememberReadWords(selected, words, start);
    // The reading stays selected, to be checked before translating.
    range.setPosition(start, QTextCursor::KeepAnchor);
    Memo_In->setTextCursor(range);
    return true;
}

// As an input method offers a converted word's other candidates (reading_menu.h).
void TForm1::addWordReadings(QMenu& menu, int position, bool character) {
    if (position < 0) return;
    reading::WordReader* reader = nullptr;
    try {
        reader = &wordReader();
    } catch (const reading::DictionaryError&) {
        return;  // K1's tooltip says why
    }
    const QTextBlock block = Memo_In->document()->findBlock(position);
    if (!block.isValid()) return;
    const QString line = block.text();
    const WordSource source{
        [reader](std::u16string_view text, std::size_t at, bool onCharacter) { return reader->KanjiWordAt(text, at, onCharacter); },
        [reader](std::u16string_view text, reading::TextSpan word) { return reader->Candidates(text, word); }};
    const std::optional<WordReadings> word =
        ReadingsAt(View(line), block.position(), readWords_, position, character, source, *chosenReadings_);
    if (!word) return;

    QList<QAction*> items;
    const auto addItem = [&](const QString& text, const char* name) {
        auto* item = new QAction(text, &menu);
        item->setObjectName(QLatin1String(name));
        items << item;
        return item;
    };
    const QString original = Q(word->original);
    const QString written = Q(word->written);
    // Queued, as K1: the work starts once the menu has closed.
    for (std::size_t i = 0; i < word->choices.size(); ++i) {
        const ReadingChoice& choice = word->choices[i];
        const QString reading = Q(choice.replacement);
        // A reading of a longer stretch says which.
        const QString shown = choice.original == word->original ? reading
                                                                : QStringLiteral("%1（%2）").arg(reading, Q(choice.original));
        QAction* item = addItem(QStringLiteral("&%1 %2").arg(i + 1).arg(MenuText(shown)), "reading-candidate");
        item->setData(reading);
        connect(item, &QAction::triggered, this, [=, this] {
            guarded([&] { replaceWord(choice.start, Q(choice.written), reading, Q(choice.original)); });
        }, Qt::QueuedConnection);
    }
    const int start = word->start;
    if (written != original) {
        QAction* item = addItem(MenuText(original), "reading-original");
        item->setToolTip(QStringLiteral("元の漢字に戻します"));
        connect(item, &QAction::triggered, this,
                [=, this] { guarded([&] { replaceWord(start, written, original, original); }); }, Qt::QueuedConnection);
    }
    QAction* input = addItem(QStringLiteral("読みを入力…"), "reading-input");
    connect(input, &QAction::triggered, this, [=, this] { guarded([&] { typeReading(start, written, original); }); },
            Qt::QueuedConnection);
    items << menu.addSeparator();
    menu.insertActions(menu.actions().value(0), items);
}

// One line, as the dialog shows it: a pasted line break would go in though it shows as a
// blank, and the line takes no more than its limit without a word.
void TForm1::typeReading(int start, const QString& written, const QString& original) {
    const std::optional<QString> typed = readingAsker_(original, written == original ? QString() : written);
    if (!typed || typed->isEmpty()) return;
    for (const QChar c : *typed)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            errorReporter_(QStringLiteral("読みは一行で入力してください。改行は入れられません"));
            return;
        }
    if (typed->size() >= kLongestTypedReading) {
        errorReporter_(QStringLiteral("読みが長すぎます。%1 文字より短くしてください").arg(kLongestTypedReading));
        return;
    }
    replaceWord(start, written, *typed, original);
}

// Only while the word still stands as the menu saw it: nothing else of the area is read
// again or changed.
void TForm1::replaceWord(int start, const QString& written, const QString& replacement, const QString& original) {
    QTextDocument& document = *Memo_In->document();
    if (replacement == written || start < 0 || start + written.size() >= document.characterCount()) return;
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(start + int(written.size()), QTextCursor::KeepAnchor);
    if (cursor.selectedText() != written) return;
    asReplacement([&] {
        cursor.beginEditBlock();
        cursor.insertText(replacement);
        cursor.endEditBlock();
    });
    readWords_.Remember({start, std::u16string(View(replacement)), std::u16string(View(original))});
    chosenReadings_->Chose(std::u16string(View(original)), std::u16string(View(replacement)));
    Memo_In->setTextCursor(cursor);  // the caret after the word
}
