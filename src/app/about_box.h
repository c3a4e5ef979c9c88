#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QUrl;

// The About box: product name, version, copyright line and a link to the author's site.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // Opens an address with the desktop's default handler, false where none could be
    // started; tests replace it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    using ErrorReporter = std::function<void(const QString& message)>;

    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    void setUrlOpener(UrlOpener opener);
    void setErrorReporter(ErrorReporter reporter);
    void setVisible(bool visible) override;

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void CommentsClick();
    void CommentsMouseEnter();
    void CommentsMouseLeave();
    bool centreFrame(bool evenWithoutFrame);
    void fitToTexts();

    UrlOpener urlOpener_;
    ErrorReporter errorReporter_;
    bool shownBefore_ = false;
    bool awaitingFrame_ = false;  // shown, but not yet framed by the window manager
    bool handPointer_ = false;
};

// The one About box, created hidden at start-up.
extern TAboutBox* AboutBox;
