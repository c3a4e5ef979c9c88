#include "main_window.h"

#include "about_box.h"
#include "busy_pointer.h"
#include "charset_remark.h"
#include "dictionary_message.h"
#include "error_box.h"
#include "failure_message.h"
#include "fonts.h"
#include "local_path.h"
#include "memo_edit.h"
#include "memo_text.h"
#include "memory_budget.h"
#include "reading_menu.h"
#include "speech_message.h"
#include "tool_tip.h"
#include "text_file_load.h"
#include "text_file_save.h"
#include "window_keys.h"
#include "window_layout.h"

#include "engine/engine.h"
#include "reading/kanji_reader.h"
#include "reading/spoken_text.h"
#include "reading/word_reader.h"
#include "utf/code_points.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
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
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

TForm1* Form1 = nullptr;

namespace {

// An item of `menu`'s own that does what `action` does. Menus are deleted once closed, and
// a screen reader keeps what it learnt of an item shared by every menu from the first menu
// that showed it.
QAction* OwnItem(QMenu& menu, QAction& action, const char* name) {
    auto* item = new QAction(action.icon(), action.text(), &menu);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(action.shortcut());
    item->setEnabled(action.isEnabled());
    item->setToolTip(action.toolTip());
    // Queued: the work starts once the menu has closed.
    QObject::connect(item, &QAction::triggered, &action, &QAction::trigger, Qt::QueuedConnection);
    return item;
}

// QLineEdit's limit, at which a longer paste is cut short.
constexpr int kLongestTypedReading = 32767;

constexpr int kClientWidth = 764;
constexpr int kClientHeight = 421;
constexpr int kCharsetLabelGap = 12;
constexpr int kControlGap = 8;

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
          if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty()) return std::nullopt;
          // The desktop's dialog lists names that are not UTF-8, which only its URL keeps.
          return LocalPathOf(dialog.selectedUrls().constFirst());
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
    followTimer_.setSingleShot(true);
    followTimer_.setInterval(kFollowDelayMs);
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
    Button_Exc->setAccessibleDescription(
        QStringLiteral("上のテキストと下のテキストを入れ替えます。キー: %1").arg(KeyText(SwapKeys().constFirst())));
    Button_JB = makeButton("Button_JB", QStringLiteral("日本語→モニョ語"), 8, 153);
    Button_JB->setAccessibleDescription(QStringLiteral("上のテキストをモニョ語にして、下に入れます。キー: %1")
                                            .arg(KeyText(ForwardKeys().constFirst())));
    Button_BJ = makeButton("Button_BJ", QStringLiteral("モニョ語→日本語"), 201, 161);
    Button_BJ->setAccessibleDescription(QStringLiteral("上のモニョ語を日本語に戻して、下に入れます。キー: %1")
                                            .arg(KeyText(BackwardKeys().constFirst())));

    // In sight beside the buttons: most Japanese is kanji, which the translation alone
    // leaves as they are.
    CheckBox_Kanji = new QCheckBox(QStringLiteral("漢字も読む(&K)"), client);
    CheckBox_Kanji->setObjectName(QStringLiteral("CheckBox_Kanji"));
    CheckBox_Kanji->setToolTip(QStringLiteral("日本語→モニョ語で、漢字をかなに読んでから翻訳します"));
    CheckBox_Kanji->setAccessibleDescription(CheckBox_Kanji->toolTip());
    CheckBox_Kanji->adjustSize();
    CheckBox_Kanji->setGeometry(Button_Exc->geometry().right() + 1 + kCharsetLabelGap, 192,
                                CheckBox_Kanji->sizeHint().width(), 25);

    // The game is heard as much as read.
    Button_Speak = makeButton("Button_Speak", QStringLiteral("読み上げ"), 0, 0);
    Button_Speak->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    int speakWidth = Button_Speak->sizeHint().width();
    Button_Speak->setText(QStringLiteral("停止"));
    speakWidth = std::max(speakWidth, Button_Speak->sizeHint().width());
    Button_Speak->setText(QStringLiteral("読み上げ"));
    Button_Speak->setGeometry(CheckBox_Kanji->geometry().right() + 1 + kControlGap, 192, speakWidth, 25);

    setTabOrder(Memo_In, Memo_Out);
    setTabOrder(Memo_Out, Button_Exc);
    setTabOrder(Button_Exc, Button_JB);
    setTabOrder(Button_JB, Button_BJ);
    setTabOrder(Button_BJ, CheckBox_Kanji);
    setTabOrder(CheckBox_Kanji, Button_Speak);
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
    createTranslateMenu();
    V1 = MainMenu1->addAction(QStringLiteral("バージョン情報(&V)"));
    V1->setObjectName(QStringLiteral("V1"));

    // Not a status line, which the window does not have, nor a box to dismiss on every
    // open: a quiet remark in the menu bar's free room, next to 結果を保存 when it is chosen.
    Label_Charset = new QLabel(MainMenu1);
    Label_Charset->setObjectName(QStringLiteral("Label_Charset"));
    Label_Charset->setTextFormat(Qt::PlainText);
    Label_Charset->setContentsMargins(kCharsetLabelGap, 0, kCharsetLabelGap, 0);
    Label_Charset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MainMenu1->setCornerWidget(Label_Charset, Qt::TopRightCorner);
    Label_Charset->hide();

    K1 = new QAction(QStringLiteral("漢字をかなに(&K)"), this);
    K1->setObjectName(QStringLiteral("K1"));
}

// Every command of the window's buttons, with its key, where the desktop lists what a
// program can do; and the translation's two choices.
void TForm1::createTranslateMenu() {
    T1 = MainMenu1->addMenu(QStringLiteral("翻訳(&T)"));
    T1->setObjectName(QStringLiteral("T1"));
    T1->setToolTipsVisible(true);
    const auto addItem = [this](const char* name, const QString& text, const QList<QKeySequence>& keys = {}) {
        QAction* item = T1->addAction(text);
        item->setObjectName(QLatin1String(name));
        item->setShortcuts(keys);
        return item;
    };
    J1 = addItem("J1", QStringLiteral("日本語→モニョ語(&J)"), ForwardKeys());
    B1 = addItem("B1", QStringLiteral("モニョ語→日本語(&B)"), BackwardKeys());
    E1 = addItem("E1", QStringLiteral("上下を入れ替え(&E)"), SwapKeys());
    N2 = T1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    K2 = addItem("K2", QStringLiteral("漢字も読む(&K)"));
    K2->setCheckable(true);
    A1 = addItem("A1", QStringLiteral("入力に合わせて翻訳(&A)"));
    A1->setCheckable(true);
    A1->setToolTip(QStringLiteral("上のテキストを変えると、下の翻訳もすぐに変わります"));
    N3 = T1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    R1 = addItem("R1", QStringLiteral("読み上げ(&R)"), SpeakKeys());
}

void TForm1::connectHandlers() {
    connect(Button_Exc, &QPushButton::clicked, this, [this] { guarded([this] { Button_ExcClick(); }); });
    connect(Button_JB, &QPushButton::clicked, this, [this] { guarded([this] { Button_JBClick(); }); });
    connect(Button_BJ, &QPushButton::clicked, this, [this] { guarded([this] { Button_BJClick(); }); });
    connect(Open1, &QAction::triggered, this, [this] { guarded([this] { Open1Click(); }); });
    connect(SaveAs1, &QAction::triggered, this, [this] { guarded([this] { SaveAs1Click(); }); });
    connect(Exit1, &QAction::triggered, this, [this] { guarded([this] { Exit1Click(); }); });
    connect(V1, &QAction::triggered, this, [this] { guarded([this] { V1Click(); }); });
    connect(J1, &QAction::triggered, this, [this] { guarded([this] { Button_JBClick(); }); });
    connect(B1, &QAction::triggered, this, [this] { guarded([this] { Button_BJClick(); }); });
    connect(E1, &QAction::triggered, this, [this] { guarded([this] { Button_ExcClick(); }); });
    connect(CheckBox_Kanji, &QCheckBox::clicked, this,
            [this](bool checked) { guarded([this, checked] { CheckBox_KanjiClick(checked); }); });
    connect(CheckBox_Kanji, &QCheckBox::toggled, K2, &QAction::setChecked);
    connect(K2, &QAction::triggered, CheckBox_Kanji, [this] { CheckBox_Kanji->click(); });
    connect(A1, &QAction::triggered, this, [this](bool checked) { guarded([this, checked] { A1Click(checked); }); });
    connect(Memo_In->document(), &QTextDocument::contentsChanged, this, [this] {
        if (A1->isChecked()) followTimer_.start();
    });
    connect(&followTimer_, &QTimer::timeout, this, [this] { guarded([this] { follow(); }); });
    connect(Button_Speak, &QPushButton::clicked, this, [this] { guarded([this] { R1Click(); }); });
    connect(R1, &QAction::triggered, this, [this] { guarded([this] { R1Click(); }); });
    connect(Memo_Out, &MemoEdit::contextMenuReady, this,
            [this](QMenu* menu, int) { guarded([this, menu] { addSpeakItem(*menu); }); });
    connect(&speaker_, &Speaker::stateChanged, this, [this] { showSpeakerState(); });
    connect(&speaker_, &Speaker::failed, this, [this](const SpeechError& error, bool timedOut) {
        guarded([&] { errorReporter_(SpeechFailureMessage(error, timedOut)); });
    });
    showSpeakerState();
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
    for (const auto& entry : areas) {
        // Named copies: a lambda cannot capture a structured binding before C++20, and
        // clang 14 does not have that yet.
        MemoEdit* const memo = entry.memo;
        const LinkedUndo::Area area = entry.area;
        connect(memo->document(), &QTextDocument::undoCommandAdded, this, [this, area] {
            // A step that grew is no new step.
            if (joiningOut_ && area == LinkedUndo::Area::Out) return;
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
    // The next update that follows the typing starts a step of its own.
    followedSteps_ = -1;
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
    } catch (...) {
        message = FailureMessage(std::current_exception());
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
    // The controls after the buttons keep to their row.
    CheckBox_Kanji->move(CheckBox_Kanji->x(), layout.buttonExcTop);
    Button_Speak->move(Button_Speak->x(), layout.buttonExcTop);
    placeCharsetLabel();
}

void TForm1::placeCharsetLabel() {
    if (!loaded_) return;
    const QMargins margins = Label_Charset->contentsMargins();
    int width = 0;
    if (MainMenu1->isNativeMenuBar()) {
        if (Label_Charset->parentWidget() != centralWidget()) {
            MainMenu1->setCornerWidget(nullptr, Qt::TopRightCorner);
            Label_Charset->setParent(centralWidget());
            Label_Charset->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        const int left = Button_Speak->geometry().right() + 1;
        Label_Charset->setGeometry(left, Button_Speak->y(), std::max(0, centralWidget()->width() - left),
                                   Button_Speak->height());
        width = Label_Charset->contentsRect().width();
    } else {
        // The room the menus leave; the menu bar gives its corner what the text needs.
        const int menusEnd = MainMenu1->actionGeometry(V1).right() + 1;
        width = std::max(0, MainMenu1->width() - menusEnd - margins.left() - margins.right());
    }
    Label_Charset->setText(CharsetLabelText(*loaded_, Label_Charset->fontMetrics(), width));
    if (!MainMenu1->isNativeMenuBar()) MainMenu1->setCornerWidget(Label_Charset, Qt::TopRightCorner);
}

// Memo_Out only: Memo_In keeps the kanji as the user wrote them, where a wrong reading is
// chosen again from its context menu before the next press.
std::u16string TForm1::translatedJB(const QString& text) {
    if (!CheckBox_Kanji->isChecked()) return translateJB_(View(text));
    return translateJB_(wordReader().Read(View(text)));
}

void TForm1::Button_JBClick() {
    const BusyPointer busy;
    backward_ = false;
    const std::u16string result = translatedJB(ReadMemoText(*Memo_In));
    asReplacement([&] { WriteMemoText(*Memo_Out, Over(result)); });
}

void TForm1::Button_BJClick() {
    const BusyPointer busy;
    backward_ = true;
    const std::u16string result = translateBJ_(View(ReadMemoText(*Memo_In)));
    asReplacement([&] { WriteMemoText(*Memo_Out, Over(result)); });
}

void TForm1::follow() {
    const QString text = ReadMemoText(*Memo_In);
    const std::u16string result = backward_ ? translateBJ_(View(text)) : translatedJB(text);
    QTextDocument& out = *Memo_Out->document();
    const int steps = out.availableUndoSteps();
    if (followedSteps_ >= 0 && followedSteps_ == steps && !out.isRedoAvailable()) {
        const QScopedValueRollback joining(joiningOut_, true);
        AddToLastStep(*Memo_Out, Over(result));
    } else {
        asReplacement([&] { WriteMemoText(*Memo_Out, Over(result)); });
        // Nothing written: the last step is not this one's to grow.
        if (out.availableUndoSteps() == steps) return;
    }
    followedSteps_ = out.availableUndoSteps();
}

void TForm1::A1Click(bool checked) {
    followTimer_.stop();
    if (checked) follow();
}

// A dictionary that cannot be had says so now, not at the next press.
void TForm1::CheckBox_KanjiClick(bool checked) {
    if (!checked) return;
    try {
        wordReader();
    } catch (const reading::DictionaryError& e) {
        CheckBox_Kanji->setChecked(false);
        CheckBox_Kanji->setEnabled(false);
        K2->setEnabled(false);
        CheckBox_Kanji->setToolTip(WrappingToolTip(DictionaryTip(e)));
        CheckBox_Kanji->setAccessibleDescription(DictionaryTip(e));
        K2->setToolTip(CheckBox_Kanji->toolTip());
        throw;
    }
    if (A1->isChecked() && !backward_) follow();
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
    // The upper area now holds the other language: what follows the typing goes the other
    // way, and the swap itself is not translated over.
    backward_ = !backward_;
    followTimer_.stop();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Asked once the window is up, in the background: starting the daemon takes a moment.
    if (speakerAsked_) return;
    speakerAsked_ = true;
    QTimer::singleShot(0, this, [this] { speaker_.prepare(); });
}

// A voice installed while the program runs is found when the user comes back to it.
void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        speaker_.state() == Speaker::State::Unavailable)
        speaker_.prepare();
}

void TForm1::showSpeakerState() {
    const bool speaking = speaker_.state() == Speaker::State::Speaking;
    const bool available = speaker_.state() != Speaker::State::Unavailable;
    const QIcon icon = style()->standardIcon(speaking ? QStyle::SP_MediaStop : QStyle::SP_MediaVolume);
    Button_Speak->setIcon(icon);
    Button_Speak->setText(speaking ? QStringLiteral("停止") : QStringLiteral("読み上げ"));
    R1->setIcon(icon);
    R1->setText(speaking ? QStringLiteral("読み上げを停止(&R)") : QStringLiteral("読み上げ(&R)"));
    const QString key = KeyText(SpeakKeys().constFirst());
    QString tip = speaking ? QStringLiteral("読み上げを止めます。キー: %1").arg(key)
                           : QStringLiteral("下のテキストを声に出して読みます。選んだところだけでも読めます。キー: %1").arg(key);
    if (!available && speaker_.unavailableBecause()) tip = SpeechUnavailableText(*speaker_.unavailableBecause());
    Button_Speak->setEnabled(available);
    Button_Speak->setToolTip(WrappingToolTip(tip));
    Button_Speak->setAccessibleDescription(tip);
    R1->setEnabled(available);
    R1->setToolTip(available ? QString() : WrappingToolTip(tip));
}

void TForm1::addSpeakItem(QMenu& menu) {
    menu.setToolTipsVisible(true);
    const QList<QAction*> items = menu.actions();
    menu.insertAction(items.value(0), OwnItem(menu, *R1, "speak"));
    menu.insertSeparator(items.value(0));
}

// The voice is given kana: kanji read, numbers said, iteration marks spelt out, so that it
// says all that the area shows.
void TForm1::R1Click() {
    if (speaker_.state() == Speaker::State::Speaking) return speaker_.stop();
    const QTextCursor cursor = Memo_Out->textCursor();
    QString text = cursor.hasSelection() ? cursor.selectedText() : ReadMemoText(*Memo_Out);
    text.replace(QChar::ParagraphSeparator, u'\n');
    if (text.trimmed().isEmpty()) return;
    const BusyPointer busy;
    reading::WordReader* reader = reading::NeedsReading(View(text)) ? &wordReader() : nullptr;
    speaker_.say(Q(reading::SpokenText(View(text), reader)));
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
        SaveTextFile(*path, ReadMemoText(*Memo_Out), saveFormat_);
    }
}

void TForm1::LoadIntoMemoIn(const QString& path) {
    const BusyPointer busy;
    // Read and decoded in full first, so that a failure leaves the area as it was.
    const LoadedText loaded = LoadTextFile(path, localeCharset_);
    {
        Memo_In->setUpdatesEnabled(false);
        const auto redraw = qScopeGuard([this] { Memo_In->setUpdatesEnabled(true); });
        asReplacement([&] { WriteMemoText(*Memo_In, loaded.text); });
        followWords([this] { readWords_.Forget(); });
    }
    // Saving writes the locale's charset, which may not be the file's: that shows here
    // before any save can change a file.
    loaded_ = DescribeLoadedFile(path, loaded.charset, loaded.replaced, saveFormat_);
    Label_Charset->setToolTip(loaded_->toolTip);
    Label_Charset->setAccessibleDescription(loaded_->toolTip);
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

void TForm1::addK1(QMenu& menu) {
    menu.setToolTipsVisible(true);
    try {
        wordReader();
        K1->setEnabled(true);
        K1->setToolTip(QString());
    } catch (const reading::DictionaryError& e) {
        K1->setEnabled(false);
        K1->setToolTip(WrappingToolTip(DictionaryTip(e)));
    }
    menu.addSeparator();
    menu.addAction(OwnItem(menu, *K1, "K1-item"));
}

void TForm1::rememberReadWords(const QString& source, const std::vector<reading::Word>& words, int base) {
    readWords_.Remember(PlacedReadWords(View(source), words, base));
}

// A separate step from the translation, so that the user can correct a misread name in
// Memo_In before translating it.
void TForm1::K1Click() {
    const BusyPointer busy;
    QTextCursor range = Memo_In->textCursor();
    reading::WordReader& reader = wordReader();
    if (!range.hasSelection()) {
        const QString text = ReadMemoText(*Memo_In);
        const std::vector<reading::Word> words = reader.Words(View(text));
        if (words.empty()) return;
        const std::u16string read = reading::WithReadings(View(text), words);
        asReplacement([&] { WriteMemoText(*Memo_In, Over(read)); });
        rememberReadWords(text, words, 0);
        return;
    }
    const QString selected = range.selectedText();  // line breaks as U+2029, which insertText takes back
    const std::vector<reading::Word> words = reader.Words(View(selected));
    const std::u16string result = reading::WithReadings(View(selected), words);
    const QString read = Over(result);
    if (read == selected) return;
    EnsureAreasCanHold({ReadMemoText(*Memo_In), read});
    const int start = range.selectionStart();
    asReplacement([&] { InsertAsOneStep(range, read); });
    rememberReadWords(selected, words, start);
    // The reading stays selected, to be checked before translating.
    range.setPosition(start, QTextCursor::KeepAnchor);
    Memo_In->setTextCursor(range);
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
    asReplacement([&] { InsertAsOneStep(cursor, replacement); });
    readWords_.Remember({start, std::u16string(View(replacement)), std::u16string(View(original))});
    chosenReadings_->Chose(std::u16string(View(original)), std::u16string(View(replacement)));
    Memo_In->setTextCursor(cursor);  // the caret after the word
}
