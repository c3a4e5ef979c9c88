#pragma once

#include "charset_remark.h"
#include "charset/locale_charset.h"
#include "lazy_file_dialog.h"
#include "linked_undo.h"
#include "read_word_memory.h"
#include "speaker.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MemoEdit;
class QCheckBox;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QAction;
class ChosenReadings;

namespace reading {
class WordReader;
struct Word;
}

// The main window: two text areas, three buttons and the menu.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    using Translator = std::function<std::u16string(std::u16string_view)>;
    // Shows a file dialog modally; the confirmed path, or nothing on cancel.
    using DialogRunner = std::function<std::optional<QString>(QFileDialog&)>;
    using ErrorReporter = std::function<void(const QString& message)>;
    // Asks for a word's reading, proposing `reading`; nothing on cancel.
    using ReadingAsker = std::function<std::optional<QString>(const QString& word, const QString& reading)>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Seams for tests, which cannot click through modal dialogs or exhaust memory.
    void setTranslators(Translator jb, Translator bj);
    void setDialogRunner(DialogRunner runner);
    void setErrorReporter(ErrorReporter reporter);
    void setReadingAsker(ReadingAsker asker);
    // The folder of the dictionary for kanji readings; empty: MeCab's own choice.
    void setReadingDictionary(const QString& folder);

    MemoEdit* Memo_In;
    MemoEdit* Memo_Out;
    QPushButton* Button_Exc;
    QPushButton* Button_JB;
    QPushButton* Button_BJ;
    // After the buttons: 日本語→モニョ語 reads the kanji first, for Memo_Out only.
    QCheckBox* CheckBox_Kanji;
    // Speaks Memo_Out, or its selection; while it speaks, stops it. As R1.
    QPushButton* Button_Speak;
    // At the menu bar's end, once a file is opened: what it was read as (see charset_remark.h).
    QLabel* Label_Charset;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Open1;
    QAction* SaveAs1;
    QAction* Exit1;
    QAction* N1;
    // The translation's commands with their keys, and its choices.
    QMenu* T1;
    QAction* J1;  // 日本語→モニョ語
    QAction* B1;  // モニョ語→日本語
    QAction* E1;  // the swap
    QAction* N2;
    QAction* K2;  // as CheckBox_Kanji
    QAction* A1;  // keeps Memo_Out translated while Memo_In is edited
    QAction* N3;
    QAction* R1;  // as Button_Speak
    QAction* V1;
    LazyFileDialog OpenDialog1;
    LazyFileDialog SaveDialog1;
    // In Memo_In's context menu, after the standard editing items.
    QAction* K1;

    // Loads a text file into Memo_In, as the Open item and a drop do.
    void LoadIntoMemoIn(const QString& path);

    // How long typing must pause before Memo_Out follows Memo_In.
    static constexpr int kFollowDelayMs = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Button_ExcClick();
    void FormResize();
    void Button_JBClick();
    void Button_BJClick();
    void V1Click();
    void Open1Click();
    void Exit1Click();
    void SaveAs1Click();
    void K1Click();
    void R1Click();
    void CheckBox_KanjiClick(bool checked);
    void A1Click(bool checked);

    int outerHeight() const;
    // Puts Label_Charset after the menus, its text shortened to the room there; after the
    // buttons where the desktop shows the menus itself.
    void placeCharsetLabel();

    void createControls();
    void createMenu();
    void createTranslateMenu();
    // The forward translation of `text`, its kanji read first where CheckBox_Kanji says so.
    std::u16string translatedJB(const QString& text);
    // Memo_Out made the translation of Memo_In again, in the direction last chosen, as
    // one step with the other updates since the user last changed Memo_Out.
    void follow();
    // Button_Speak and R1 as the speaker's state says.
    void showSpeakerState();
    // Puts R1's command at the top of Memo_Out's context menu.
    void addSpeakItem(QMenu& menu);
    void connectHandlers();
    std::optional<QString> runDialog(QFileDialog& dialog);
    void connectUndo();
    // Undo (or redo) where the user is: in the focused area, from a button in the area the
    // last replacement changed, and in both areas for a swap.
    void undoOrRedo(bool undo);
    // Runs a handler's writes as one replacement, whose steps the undo links know.
    template <typename Writes>
    void asReplacement(Writes&& writes);
    // Adds K1 to Memo_In's context menu, enabled when the dictionary loads.
    void addK1(QMenu& menu);
    reading::WordReader& wordReader();
    // Puts at the top of Memo_In's context menu the readings of the word at `position` (a
    // caret place, or with `character` the character under the pointer): the other
    // readings of a word read before (and its kanji), or those of a kanji word.
    void addWordReadings(QMenu& menu, int position, bool character);
    // Asks for the reading of the word `written` at `start` and writes it there.
    void typeReading(int start, const QString& written, const QString& original);
    // Writes `replacement` over `written` at `start` as one step, if it still stands there;
    // a replacement other than `original` is remembered as its reading.
    void replaceWord(int start, const QString& written, const QString& replacement, const QString& original);
    void rememberReadWords(const QString& source, const std::vector<reading::Word>& words, int base);

    // Keeps readWords_ in step with Memo_In, from within its changes.
    template <typename Follow>
    void followWords(Follow&& follow) noexcept;

    // The edge of every handler: a failure is shown in the error box and goes no further.
    template <typename Handler>
    void guarded(Handler&& handler) noexcept;

    Translator translateJB_;
    Translator translateBJ_;
    DialogRunner dialogRunner_;
    ErrorReporter errorReporter_;
    ReadingAsker readingAsker_;
    int laidOutForHeight_ = -1;
    LinkedUndo undoLinks_;
    LinkedUndo::Replacement replacing_ = 0;  // while a replacement writes; 0 otherwise
    QHash<const QFileDialog*, QString> confirmed_;  // what each dialog confirmed last
    QString readingDictionary_;
    // The locale's charset, taken once: what a file without a mark is read in first, and
    // what a save writes, which the label says before any save.
    const QByteArray localeCharset_ = charset::LocaleCharset();
    const charset::SaveFormat saveFormat_ = charset::SaveFormatFor(localeCharset_);
    std::optional<CharsetRemark> loaded_;  // Label_Charset's, before shortening
    std::unique_ptr<reading::WordReader> wordReader_;  // loaded when first needed
    ReadWordMemory readWords_;  // of Memo_In
    std::unique_ptr<ChosenReadings> chosenReadings_;  // of the whole run
    bool undoingIn_ = false;    // while Memo_In's undo history moves, which brings its own words
    bool backward_ = false;     // the direction last chosen: モニョ語→日本語
    QTimer followTimer_;
    bool joiningOut_ = false;   // while follow() adds to Memo_Out's last step
    int followedSteps_ = -1;    // Memo_Out's undo steps after follow() last wrote it
    Speaker speaker_;
    bool speakerAsked_ = false;
};

// The one main window, as the handlers reach it.
extern TForm1* Form1;
