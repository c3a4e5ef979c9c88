#include "about_box.h"

#include "accessible_link.h"
#include "app_info.h"
#include "error_box.h"
#include "fonts.h"
#include "link_label.h"
#include "program_icon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QUrl>

TAboutBox* AboutBox = nullptr;

namespace {

QFont LabelFont(int pixelSize) { return DesignFont(QStringLiteral("メイリオ"), pixelSize); }

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int pixelSize) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(LabelFont(pixelSize));
    label->move(left, top);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      urlOpener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      errorReporter_([this](const QString& message) { ShowErrorBox(this, message); }) {
    AboutBox = this;
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setFixedSize(344, 212);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // An etched box: the outer bevel lowered, the inner one raised.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setGeometry(8, 8, 328, 166);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 64, 64);

    ProductName = MakeLabel(Panel1, "ProductName", 88, 16, 13);
    Version = MakeLabel(Panel1, "Version", 88, 64, 13);
    Copyright = MakeLabel(Panel1, "Copyright", 8, 104, 12);
    Copyright->setText(QStringLiteral("Copyright (C) 2012 マゼコ開発チーム"));

    auto* link = new LinkLabel(Panel1);
    Comments = link;
    Comments->setObjectName(QStringLiteral("Comments"));
    MakeAccessibleLink(Comments);  // before anything asks for its accessible interface
    Comments->setTextFormat(Qt::PlainText);
    QFont linkFont = LabelFont(12);
    linkFont.setUnderline(true);
    Comments->setFont(linkFont);
    Comments->move(174, 136);
    Comments->setWordWrap(true);
    link->setPressHandler([this] { CommentsClick(); });
    Comments->setText(QString::fromUtf8(app_info::kAuthorUrl));
    Comments->setFixedWidth(134);
    Comments->installEventFilter(this);
    Comments->setAccessibleName(QStringLiteral("作者のサイト %1").arg(Comments->text()));
    Comments->setAccessibleDescription(QStringLiteral("作者のサイトを開きます。"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setFont(LabelFont(13));
    OKButton->setGeometry(135, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Tab goes from the button to the link and back; the button has the focus first.
    setTabOrder(OKButton, Comments);

    FormCreate();
}

TAboutBox::~TAboutBox() {
    CommentsMouseLeave();
    if (AboutBox == this) AboutBox = nullptr;
}

void TAboutBox::FormCreate() {
    setWindowTitle(QStringLiteral("マゼコ - バージョン情報"));
    ProductName->setText(QStringLiteral("「マゼコ」\n   ---%1").arg(QString::fromUtf8(app_info::kDescription)));
    Version->setText(QStringLiteral("Version %1 (%2)")
                         .arg(QString::fromLatin1(app_info::kVersion),
                              QString::fromLatin1(app_info::kReleaseDate).replace(QLatin1Char('-'), QLatin1Char('/'))));
    Comments->setToolTip(QStringLiteral("作者のサイトを開きます。"));
}

void TAboutBox::setUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
void TAboutBox::setErrorReporter(ErrorReporter reporter) { errorReporter_ = std::move(reporter); }

void TAboutBox::setVisible(bool visible) {
    if (visible) fitToTexts();
    QDialog::setVisible(visible);
    if (visible) OKButton->setFocus();
}

// The labels' sizes need their fonts loaded and the emblem needs decoding: costs that the
// program's start would pay for a box that is seldom opened. Done before every showing,
// so that the box always fits the texts it shows.
void TAboutBox::fitToTexts() {
    if (ProgramIcon->pixmap().isNull()) ProgramIcon->setPixmap(ProgramEmblem(devicePixelRatioF()));
    for (QLabel* label : {ProductName, Version, Copyright}) label->adjustSize();
    Comments->setFixedHeight(Comments->heightForWidth(Comments->width()));
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Comments) {
        switch (event->type()) {
        case QEvent::Enter:
            CommentsMouseEnter();
            break;
        case QEvent::Leave:
            CommentsMouseLeave();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                Comments->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                CommentsClick();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::CommentsClick() {
    const QUrl url(Comments->text(), QUrl::StrictMode);
    // The address is a build setting; never hand anything but a web address to the desktop.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) return;
    // Where the desktop has nothing to open it with, the system shows nothing either.
    if (!urlOpener_(url))
        errorReporter_(QStringLiteral("作者のサイト %1 を開けません。ウェブアドレスを開くプログラム（xdg-open やウェブブラウザ）が"
                                      "見つからないか、起動できません")
                           .arg(url.toString()));
}

void TAboutBox::CommentsMouseEnter() {
    if (handPointer_) return;
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    handPointer_ = true;
}

void TAboutBox::CommentsMouseLeave() {
    if (!handPointer_) return;
    QApplication::restoreOverrideCursor();
    handPointer_ = false;
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) return event->accept();
    QDialog::keyPressEvent(event);
}

// Centres the box with its frame, as far as the window manager has drawn one; without a
// frame only if `evenWithoutFrame`. True once a frame was counted.
bool TAboutBox::centreFrame(bool evenWithoutFrame) {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return true;
    // Asked of the window system each time: the widget's own frame geometry is not
    // updated when the window manager frames the box after it is shown.
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (margins.isNull() && !evenWithoutFrame) return false;
    QRect frame(QPoint(), size().grownBy(margins));
    frame.moveCenter(screen->availableGeometry().center());
    // Placed by its client area, which is what setGeometry means on every platform.
    setGeometry(QRect(frame.topLeft() + QPoint(margins.left(), margins.top()), size()));
    return !margins.isNull();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownBefore_) return;
    // Centred on the screen the first time; later where it was left. The frame is known
    // only once the window manager has framed the box, a moment after it is shown.
    shownBefore_ = true;
    if (centreFrame(true)) return;
    awaitingFrame_ = true;
    for (int delay : {20, 50, 100, 200, 400, 800}) {
        QTimer::singleShot(delay, this, [this] {
            if (awaitingFrame_ && isVisible() && centreFrame(false)) awaitingFrame_ = false;
        });
    }
}

void TAboutBox::hideEvent(QHideEvent* event) {
    awaitingFrame_ = false;
    // Closed with Enter while the pointer rests on the link: no Leave will follow.
    CommentsMouseLeave();
    QDialog::hideEvent(event);
}
