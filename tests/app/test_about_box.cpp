/*
 * Tests the About box through the main window, as a user or a screen reader meets it: texts,
 * layout, keys, the link, its colour and the icons. Each test starts from a new form and box, with
 * an opener and an error reporter that only record, so no browser starts and the tests read
 * opened_ and errors_ instead. Triggering the version item does not return until the box closes,
 * so a test queues its actions on a zero timer first, mostly through whileShown(), and compares
 * afterwards what it noted inside.
 */
#include "about_box.h"
#include "app_info.h"
#include "fonts.h"
#include "link_label.h"
#include "main_window.h"
#include "program_icon.h"

#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Qt Test runs each private slot as a test; one ending in _data supplies the rows for the test of
// the same name, and init() and cleanup() run around each row.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createdHidden_withItsTexts();
    void design_sizesAndLink();
    void versionItem_showsModally();
    void keys_enterClosesEscDoesNot_data();
    void keys_enterClosesEscDoesNot();
    void closeBox_hides();
    void secondShowing_keepsTextsAndPosition();
    void firstShowing_isCentredOnScreen();
    void link_opensWebAddressOnly_data();
    void link_opensWebAddressOnly();
    void link_pointerIsHandWhileOver();
    void link_isALinkToAssistiveTechnology();
    void link_reachedByTabAndPressedByKey_data();
    void link_reachedByTabAndPressedByKey();
    void link_nothingToOpenIt_saysSo();
    void linkColour_readableOnLightAndDark_data();
    void linkColour_readableOnLightAndDark();
    void icons_haveEverySizeWithTransparency();

private:
    // Runs `inside` once the About box is up modally, then closes it.
    void whileShown(const std::function<void()>& inside);

    std::unique_ptr<TForm1> form_;
    // Not deleted here: it is created with form_ as its parent. The pointer is stale between
    // cleanup() and the next init().
    TAboutBox* about_ = nullptr;
    // The addresses handed to the opener, in order, whether or not it answered that it could open
    // them.
    QList<QUrl> opened_;
    bool opens_ = true;  // what the opener answers
    QStringList errors_;
};

void AboutBoxTest::init() {
    RegisterFontSubstitutes();
    form_ = std::make_unique<TForm1>();
    about_ = new TAboutBox(form_.get());
    opened_.clear();
    opens_ = true;
    errors_.clear();
    // opens_ is read at the time of the click, so a test can still change the answer after init().
    about_->setUrlOpener([this](const QUrl& url) {
        opened_ << url;
        return opens_;
    });
    about_->setErrorReporter([this](const QString& message) { errors_ << message; });
    form_->show();
    // Focus and key tests need a window that is really on the screen; if it does not appear, the
    // test fails here and its body is not run.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

// The override cursor belongs to the whole application, so one left behind by a failed test would
// carry over into the next.
void AboutBoxTest::cleanup() {
    form_.reset();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void AboutBoxTest::whileShown(const std::function<void()>& inside) {
    bool ran = false;
    // Queued before the trigger, so that it fires in the box's own event loop. The captured locals
    // stay alive because the trigger returns only after that loop has ended.
    QTimer::singleShot(0, this, [&] {
        ran = true;
        inside();
        // A failed check in `inside` returns from that lambda alone, so the box is still closed
        // here and the test does not hang. `inside` may also have closed it already.
        if (about_->isVisible()) about_->close();
    });
    form_->V1->trigger();
    // Without this, a menu item that showed nothing would let the checks in `inside` be skipped
    // unnoticed.
    QVERIFY(ran);
}

void AboutBoxTest::createdHidden_withItsTexts() {
    // Constructing the box is enough to set the global pointer; it need not have been shown.
    QCOMPARE(AboutBox, about_);
    QVERIFY(!about_->isVisible());
    QCOMPARE(about_->windowTitle(), QStringLiteral("マゼコ - バージョン情報"));
    QCOMPARE(about_->ProductName->text(), QStringLiteral("「マゼコ」\n   ---モニョ語翻訳ソフトウェア"));
    QCOMPARE(about_->Version->text(), QStringLiteral("Version 1.0.0 (2012/05/27)"));
    QVERIFY(!about_->Copyright->text().isEmpty());
    QCOMPARE(about_->Comments->text(), QString::fromUtf8(app_info::kAuthorUrl));
    QCOMPARE(about_->OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(about_->Comments->toolTip(), QStringLiteral("作者のサイトを開きます。"));
    // The link alone has a tip; a failure names the widget that has one too.
    for (QWidget* w : about_->findChildren<QWidget*>())
        if (w != about_->Comments) QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
}

void AboutBoxTest::design_sizesAndLink() {
    QCOMPARE(about_->size(), QSize(344, 212));
    // Equal limits mean that the user cannot resize the box.
    QCOMPARE(about_->minimumSize(), about_->maximumSize());
    QVERIFY(!(about_->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(about_->windowFlags() & Qt::WindowCloseButtonHint);
    // 8 + 328 + 8 = 344, so the panel has the same margin left and right.
    QCOMPARE(about_->Panel1->geometry(), QRect(8, 8, 328, 166));
    QCOMPARE(about_->ProgramIcon->geometry(), QRect(8, 8, 64, 64));
    QCOMPARE(about_->ProductName->pos(), QPoint(88, 16));
    QCOMPARE(about_->Version->pos(), QPoint(88, 64));
    QCOMPARE(about_->Copyright->pos(), QPoint(8, 104));
    QCOMPARE(about_->Comments->pos(), QPoint(174, 136));
    // The link ends at 174 + 134 = 308, inside the panel's 328.
    QCOMPARE(about_->Comments->width(), 134);
    // Labels take their texts' sizes when shown; the link keeps its width and grows
    // downwards, and must not run past the panel.
    whileShown([&] {
        QCOMPARE(about_->Comments->width(), 134);
        QVERIFY(about_->Comments->height() >= about_->Comments->fontMetrics().height());
        QVERIFY(about_->Comments->geometry().bottom() < about_->Panel1->height());
        for (QLabel* label : {about_->ProductName, about_->Version, about_->Copyright})
            QCOMPARE(label->size(), label->sizeHint());
    });
    // Centred to the pixel: (344 - 75) / 2 = 134.5, rounded to 135.
    QCOMPARE(about_->OKButton->geometry(), QRect(135, 180, 75, 25));
    QVERIFY(about_->OKButton->isDefault());
    QVERIFY(about_->Comments->wordWrap());
    QVERIFY(about_->Comments->font().underline());
    QCOMPARE(about_->Comments->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(about_->Comments->font().pixelSize(), 12);
    QCOMPARE(about_->Copyright->font().pixelSize(), 12);
    QCOMPARE(about_->ProductName->font().pixelSize(), 13);
}

void AboutBoxTest::versionItem_showsModally() {
    whileShown([&] {
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(about_));
        QVERIFY(about_->isModal());
    });
    // whileShown() has closed the box by now, and closing hides it without destroying it.
    QVERIFY(!about_->isVisible());
}

void AboutBoxTest::keys_enterClosesEscDoesNot_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
}

void AboutBoxTest::keys_enterClosesEscDoesNot() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    // These starting values cannot pass by accident: if the timer never ran, the Esc row would
    // fail on stillShown and the Enter rows on result, as -1 is not Accepted.
    bool stillShown = false;
    int result = -1;
    QTimer::singleShot(0, this, [&] {
        QTest::keyClick(about_, Qt::Key(key));
        // Both are noted before close(), which hides the box and would hide what the key did.
        stillShown = about_->isVisible();
        result = about_->result();
        about_->close();
    });
    form_->V1->trigger();
    QCOMPARE(stillShown, !closes);
    if (closes) QCOMPARE(result, int(QDialog::Accepted));
}

void AboutBoxTest::closeBox_hides() {
    // Closing by the window's close box counts as Rejected, unlike Enter, and the global pointer
    // stays valid for the next showing.
    whileShown([&] { QVERIFY(about_->close()); });
    QVERIFY(!about_->isVisible());
    QCOMPARE(about_->result(), int(QDialog::Rejected));
    QCOMPARE(AboutBox, about_);
}

void AboutBoxTest::secondShowing_keepsTextsAndPosition() {
    const QPoint left(37, 41);
    // The move happens during the first showing, so the second one proves that centring is not
    // repeated and does not undo the user's choice.
    whileShown([&] { about_->move(left); });
    QPoint second;
    QString product;
    whileShown([&] {
        second = about_->pos();
        product = about_->ProductName->text();
    });
    QCOMPARE(second, left);
    QCOMPARE(product, QStringLiteral("「マゼコ」\n   ---モニョ語翻訳ソフトウェア"));
}

void AboutBoxTest::firstShowing_isCentredOnScreen() {
    QPoint centre;
    whileShown([&] { centre = about_->frameGeometry().center(); });
    const QPoint screenCentre = about_->screen()->availableGeometry().center();
    // Integer centres are rounded, so a small difference is allowed: one pixel off in both
    // directions gives 1 + 1 = 2 and still passes.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

// Only the http and https rows expect the opener to be called; a local file, a script address and
// plain text must be ignored.
void AboutBoxTest::link_opensWebAddressOnly_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://mazeko.example.org/" << true;
    QTest::newRow("http") << "http://example.org/a" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("command-like") << "javascript:alert(1)" << false;
    QTest::newRow("not an address") << "作者のサイト" << false;
}

void AboutBoxTest::link_opensWebAddressOnly() {
    QFETCH(QString, address);
    QFETCH(bool, opens);
    // The link opens whatever its text says at the time of the click, so setting the text is
    // enough to try an address. The next row gets a new box.
    about_->Comments->setText(address);
    bool stillShown = false;
    whileShown([&] {
        // Clicked twice to show that the link works again after the first click and that neither
        // click closes the box.
        QTest::mouseClick(about_->Comments, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(about_->Comments, Qt::LeftButton, {}, QPoint(5, 5));
        stillShown = about_->isVisible();
    });
    QVERIFY(stillShown);
    // The parentheses keep the comma inside the braces from being read as one that separates the
    // macro's arguments.
    QCOMPARE(opened_, opens ? (QList<QUrl>{QUrl(address), QUrl(address)}) : QList<QUrl>{});
}

void AboutBoxTest::link_pointerIsHandWhileOver() {
    whileShown([&] {
        // The events are sent directly, so the result does not depend on where the real pointer
        // is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(about_->Comments, &enter);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(about_->Comments, &leave);
        QVERIFY(!QApplication::overrideCursor());
        // Closed while the pointer rests on the link: the arrow must come back all the same.
        QApplication::sendEvent(about_->Comments, &enter);
        // Return closes the box without a Leave event having been sent, so the closing itself has
        // to restore the cursor.
        QTest::keyClick(about_, Qt::Key_Return);
    });
    QVERIFY(!QApplication::overrideCursor());
}

// A screen reader hears a link, by name, and can press it as a click would.
void AboutBoxTest::link_isALinkToAssistiveTechnology() {
    // Role, name and description can be read while the box is hidden; only the press below needs
    // it shown.
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(about_->Comments);
    QVERIFY(link);
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), QStringLiteral("作者のサイト https://example.org/"));
    QCOMPARE(link->text(QAccessible::Description), QStringLiteral("作者のサイトを開きます。"));
    QVERIFY(link->actionInterface());
    // The press must reach the same opener as a mouse click, and just once.
    whileShown([&] { link->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); });
    QCOMPARE(opened_, QList<QUrl>{QUrl(QStringLiteral("https://example.org/"))});
}

void AboutBoxTest::link_reachedByTabAndPressedByKey_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// The button has the focus first; Tab takes it to the link, whose key opens the address
// and leaves the box open; Tab takes it back.
void AboutBoxTest::link_reachedByTabAndPressedByKey() {
    QFETCH(int, key);
    QWidget* first = nullptr;
    QWidget* afterTab = nullptr;
    QWidget* afterSecondTab = nullptr;
    bool stillShown = false;
    whileShown([&] {
        // Until the window is active there may be no focus widget, and the key clicks below would
        // have no target.
        QTRY_VERIFY(about_->isActiveWindow());
        first = QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterTab = QApplication::focusWidget();
        QTest::keyClick(afterTab, Qt::Key(key));
        stillShown = about_->isVisible();
        // Sent to whatever has the focus now, so the test also notices if the key press moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterSecondTab = QApplication::focusWidget();
    });
    // Compared once the box is closed: a failed comparison inside the lambda would end the lambda
    // and not the test.
    QCOMPARE(first, static_cast<QWidget*>(about_->OKButton));
    QCOMPARE(afterTab, static_cast<QWidget*>(about_->Comments));
    QVERIFY(stillShown);
    QCOMPARE(opened_, QList<QUrl>{QUrl(QStringLiteral("https://example.org/"))});
    QCOMPARE(afterSecondTab, static_cast<QWidget*>(about_->OKButton));
}

void AboutBoxTest::link_nothingToOpenIt_saysSo() {
    // The opener still records the address but now answers that nothing could open it.
    opens_ = false;
    bool stillShown = false;
    whileShown([&] {
        QTest::mouseClick(about_->Comments, Qt::LeftButton, {}, QPoint(5, 5));
        stillShown = about_->isVisible();
    });
    QVERIFY(stillShown);
    // One click gives exactly one message, which must name both the address and the program that
    // is used to open it, so that the user can act on it.
    QCOMPARE(errors_.size(), 1);
    QVERIFY2(errors_.constFirst().contains(QStringLiteral("https://example.org/")) &&
                 errors_.constFirst().contains(QStringLiteral("xdg-open")),
             qPrintable(errors_.constFirst()));
}

// On the two light backgrounds plain blue is expected whatever the palette offers. On the dark
// ones the palette's link colour is taken if it is readable there, and light blue otherwise.
void AboutBoxTest::linkColour_readableOnLightAndDark_data() {
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("paletteLink");
    QTest::addColumn<QColor>("colour");
    const QColor blue(Qt::blue);
    const QColor lightBlue(0x8a, 0xb4, 0xf8);
    QTest::newRow("light: blue") << QColor(0xef, 0xef, 0xef) << QColor(0x30, 0x8c, 0xc6) << blue;
    QTest::newRow("white: blue") << QColor(Qt::white) << lightBlue << blue;
    QTest::newRow("dark, readable palette link") << QColor(0x35, 0x35, 0x35) << QColor(0x9c, 0xdc, 0xfe)
                                                  << QColor(0x9c, 0xdc, 0xfe);
    QTest::newRow("dark, dark palette link") << QColor(0x35, 0x35, 0x35) << QColor(0x2a, 0x82, 0xda) << lightBlue;
    QTest::newRow("black, blue link") << QColor(Qt::black) << blue << lightBlue;
}

void AboutBoxTest::linkColour_readableOnLightAndDark() {
    QFETCH(QColor, background);
    QFETCH(QColor, paletteLink);
    QFETCH(QColor, colour);
    QCOMPARE(LinkColour(background, paletteLink), colour);
}

void AboutBoxTest::icons_haveEverySizeWithTransparency() {
    const QIcon icon = ProgramIcon();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Each size must be there in its own right, as an icon would otherwise scale another one
        // to fit.
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        QVERIFY(icon.pixmap(size).hasAlphaChannel());
        // The pixels built into the program are those of the PNG installed for the desktop.
        const QImage png(QStringLiteral(MAZEKO_SOURCE_DIR "/resources/icons/mazeko-%1.png").arg(size));
        QVERIFY(!png.isNull());
        // Both sides are converted to one format, since images of different formats do not compare
        // as equal even when they look the same.
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                 png.convertToFormat(QImage::Format_ARGB32));
    }
    // At scale 2 the emblem keeps its 64 logical pixels with four times the detail.
    for (qreal ratio : {1.0, 2.0}) {
        const QPixmap emblem = ProgramEmblem(ratio);
        QCOMPARE(emblem.deviceIndependentSize(), QSizeF(64, 64));
        // At ratio 2 the pixmap is 128 x 128 pixels, and 128 / 2 gives the 64 logical ones checked
        // above.
        QCOMPARE(emblem.size(), QSize(64, 64) * ratio);
        QVERIFY(emblem.hasAlphaChannel());
    }
    whileShown([&] { QVERIFY(!about_->ProgramIcon->pixmap().isNull()); });
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(AboutBoxTest)
#include "test_about_box.moc"
