/*
 * Checks that installing the Qt translation turns Qt's own texts Japanese, first by a direct
 * lookup and then on a button of a file dialog built afterwards.
 */
#include "i18n/translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

// Run under a Japanese locale (see CMakeLists.txt): Qt's own texts follow it.
class QtTranslationTest : public QObject {
    Q_OBJECT

private slots:
    void qtTexts_followTheLocale();
};

void QtTranslationTest::qtTexts_followTheLocale() {
    // A precondition: under another locale the Japanese texts below could not be expected.
    QCOMPARE(QLocale().language(), QLocale::Japanese);
    i18n::InstallQtTranslation(*QCoreApplication::instance());
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("開く(&O)"));
    QFileDialog dialog;
    // A native dialog would offer no Qt button box to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

QTEST_MAIN(QtTranslationTest)
#include "test_qt_translation.moc"
