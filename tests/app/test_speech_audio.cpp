#include "main_window.h"
#include "memo_edit.h"
#include "memo_text.h"
#include "speech_connection.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Run by check_speech_audio.sh against a speech-dispatcher of its own, whose sound goes
// into the WAV file MAZEKO_TEST_AUDIO.
namespace {

// Seconds of sound in the file so far: the device keeps it open, so its header does not
// yet hold the length.
double SecondsOfSound() {
    QFile file(qEnvironmentVariable("MAZEKO_TEST_AUDIO"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = file.read(44);
    if (header.size() < 44 || !header.startsWith("RIFF")) return 0;
    const auto number = [&](int at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | quint8(header[at + i]);
        return value;
    };
    const quint32 bytesPerSecond = number(28, 4);
    return bytesPerSecond ? double(file.size() - 44) / bytesPerSecond : 0;
}

}  // namespace

class SpeechAudioTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyArea_saysNothing();
    void speaks_monyoText();
    void speaks_kanjiSentence_readFirst();
    void withoutJapaneseVoice_controlDisabledNamingPackage();

private:
    // Speaks `text` from Memo_Out and waits for the end: `seconds` of sound it made.
    void speak(const QString& text, double& seconds);

    std::unique_ptr<TForm1> form_;
    QStringList errors_;
};

void SpeechAudioTest::init() {
    form_ = std::make_unique<TForm1>();
    errors_.clear();
    form_->setErrorReporter([this](const QString& m) { errors_ << m; });
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void SpeechAudioTest::cleanup() { form_.reset(); }

void SpeechAudioTest::speak(const QString& text, double& seconds) {
    WriteMemoText(*form_->Memo_Out, text);
    const double before = SecondsOfSound();
    QTRY_VERIFY_WITH_TIMEOUT(form_->Button_Speak->isEnabled(), 10000);
    form_->Button_Speak->click();
    QTRY_COMPARE_WITH_TIMEOUT(form_->Button_Speak->text(), QStringLiteral("停止"), 10000);
    QCOMPARE(form_->R1->text(), QStringLiteral("読み上げを停止(&R)"));
    QTRY_COMPARE_WITH_TIMEOUT(form_->Button_Speak->text(), QStringLiteral("読み上げ"), 30000);
    seconds = SecondsOfSound() - before;
}

void SpeechAudioTest::emptyArea_saysNothing() {
    const double before = SecondsOfSound();
    WriteMemoText(*form_->Memo_Out, QStringLiteral("\r\n  \r\n"));
    form_->Button_Speak->click();
    QTest::qWait(1500);
    QCOMPARE(form_->Button_Speak->text(), QStringLiteral("読み上げ"));
    QCOMPARE(SecondsOfSound(), before);
    QVERIFY(errors_.isEmpty());
}

void SpeechAudioTest::speaks_monyoText() {
    double seconds = 0;
    speak(QStringLiteral("こぼんぶにびちびはば"), seconds);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
    // Ten kana: about a second and a half of speech.
    QVERIFY2(seconds > 0.7 && seconds < 6, qPrintable(QString::number(seconds)));
}

// Read as とうきょうはばはれべでべすぶ: the kanji said as kana, not as the names of the
// characters, which take the voice far longer.
void SpeechAudioTest::speaks_kanjiSentence_readFirst() {
    double kanji = 0;
    double kana = 0;
    speak(QStringLiteral("東京はば晴れべでべすぶ"), kanji);
    if (QTest::currentTestFailed()) return;
    speak(QStringLiteral("とうきょうはばはれべでべすぶ"), kana);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
    QVERIFY2(kanji > 0.7, qPrintable(QString::number(kanji)));
    QVERIFY2(qAbs(kanji - kana) < 0.25 * kana, qPrintable(QStringLiteral("%1 %2").arg(kanji).arg(kana)));
}

void SpeechAudioTest::withoutJapaneseVoice_controlDisabledNamingPackage() {
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Button_Speak->isEnabled(), 15000);
    const QString package = QString::fromUtf8(kVoicePackage.data(), qsizetype(kVoicePackage.size()));
    QVERIFY2(form_->Button_Speak->toolTip().contains(package), qPrintable(form_->Button_Speak->toolTip()));
    QVERIFY2(form_->Button_Speak->toolTip().contains(QStringLiteral("日本語の音声")),
             qPrintable(form_->Button_Speak->toolTip()));
    QVERIFY(!form_->R1->isEnabled());
}

QTEST_MAIN(SpeechAudioTest)
#include "test_speech_audio.moc"
