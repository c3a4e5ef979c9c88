/*
 * Drives a Speaker with a fake voice, so that each test decides when speech begins, ends, is
 * refused or cannot connect. The connector hands the speaker a FakeVoice and keeps the speaker's
 * event handler in a FakeVoiceState, which the test holds too. Texts and cancels come in through
 * the voice, and the test sends events back through tell. Tests that send events first wait for
 * the message number to appear, since by then the handler is stored. The last test uses a real
 * window instead and looks at its controls when no speech daemon can be reached.
 */
#include "main_window.h"
#include "memo_edit.h"
#include "speaker.h"
#include "speech_connection.h"
#include "tool_tip.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A voice the test drives: it keeps what it was given and tells what the test makes it tell.
struct FakeVoiceState {
    // Guards the state, so that the voice's calls and the test's own may come from different
    // threads.
    std::mutex mutex;
    Voice::EventHandler handler;
    std::vector<std::string> said;
    int cancels = 0;
    int connects = 0;
    // The number of the last accepted text. It is raised before use, so the first text is message
    // 1 and 0 means that nothing was said yet.
    std::size_t nextMessage = 0;
    bool refuse = false;        // Say throws
    bool speakAtOnce = false;   // Say tells Begin and End before it returns
    bool unreachable = false;   // the connector throws

    std::size_t lastMessage() {
        const std::lock_guard lock(mutex);
        return nextMessage;
    }
    // The handler is copied under the lock and called after it is released: the mutex is not
    // recursive, so a handler that called back into the voice would otherwise deadlock. A
    // connection must have been made before, or there is no handler to call.
    void tell(Voice::Event event, std::size_t message) {
        Voice::EventHandler h;
        {
            const std::lock_guard lock(mutex);
            h = handler;
        }
        h(event, message);
    }
};

class FakeVoice : public Voice {
public:
    explicit FakeVoice(std::shared_ptr<FakeVoiceState> state) : state_(std::move(state)) {}
    std::size_t Say(const std::string& utf8) override {
        std::size_t message;
        bool atOnce;
        {
            const std::lock_guard lock(state_->mutex);
            // Thrown before anything is recorded, so a refused text uses up no message number.
            if (state_->refuse) throw SpeechError(SpeechError::Cause::Refused, "refused");
            state_->said.push_back(utf8);
            message = ++state_->nextMessage;
            atOnce = state_->speakAtOnce;
        }
        // Outside the locked block because tell takes the same mutex. Both events arrive before
        // the caller has learned the message number from the return value.
        if (atOnce) {
            state_->tell(Event::Begin, message);
            state_->tell(Event::End, message);
        }
        return message;
    }
    void Cancel() override {
        const std::lock_guard lock(state_->mutex);
        ++state_->cancels;
    }

private:
    std::shared_ptr<FakeVoiceState> state_;
};

// The state is shared by the connector, each voice it makes and the test, so the counts last
// across connections. Every successful connection replaces the handler with the newest one.
Speaker::Connector ConnectorFor(const std::shared_ptr<FakeVoiceState>& state) {
    return [state](Voice::EventHandler handler) -> std::unique_ptr<Voice> {
        const std::lock_guard lock(state->mutex);
        // Counted before the possible throw, so failed attempts count as well.
        ++state->connects;
        if (state->unreachable) throw SpeechError(SpeechError::Cause::Unreachable, "no daemon");
        state->handler = std::move(handler);
        return std::make_unique<FakeVoice>(state);
    };
}

// Both 10 s limits are longer than the 5 s a QTRY macro waits by default, so a test that passes
// with these did not get its result from a limit running out.
constexpr SpeechLimits kLong{10s, 10s, 0ms};

}  // namespace

class SpeakerTest : public QObject {
    Q_OBJECT

private slots:
    void say_speaksUntilTheVoiceEnds();
    void say_eventsOfAnEarlierTextAreIgnored();
    void say_eventsBeforeSayReturnsCount();
    void stop_cancelsAndIsReadyAtOnce();
    void limits_aHungVoiceIsStoppedAndReported_data();
    void limits_aHungVoiceIsStoppedAndReported();
    void refused_reportedAndConnectsAgain();
    void unreachable_unavailableWithItsReason();
    void window_withoutDaemon_speakControlDisabledNamingPackage();
};

void SpeakerTest::say_speaksUntilTheVoiceEnds() {
    const auto voice = std::make_shared<FakeVoiceState>();
    Speaker speaker(nullptr, ConnectorFor(voice), kLong);
    QSignalSpy failed(&speaker, &Speaker::failed);
    speaker.say(QStringLiteral("かばなば"));
    // Speaking starts with the call itself, whether or not the voice has the text yet.
    QCOMPARE(speaker.state(), Speaker::State::Speaking);
    QTRY_COMPARE(voice->lastMessage(), std::size_t(1));
    QCOMPARE(voice->said, std::vector<std::string>{"かばなば"});
    voice->tell(Voice::Event::Begin, 1);
    // Runs the event loop for a moment, so that a wrong change of state would have time to show.
    QTest::qWait(20);
    QCOMPARE(speaker.state(), Speaker::State::Speaking);
    voice->tell(Voice::Event::End, 1);
    QTRY_COMPARE(speaker.state(), Speaker::State::Ready);
    QCOMPARE(failed.count(), 0);
}

// A second text takes the first one's place; the first one's end does not end it.
void SpeakerTest::say_eventsOfAnEarlierTextAreIgnored() {
    const auto voice = std::make_shared<FakeVoiceState>();
    Speaker speaker(nullptr, ConnectorFor(voice), kLong);
    speaker.say(QStringLiteral("一"));
    QTRY_COMPARE(voice->lastMessage(), std::size_t(1));
    speaker.say(QStringLiteral("二"));
    QTRY_COMPARE(voice->lastMessage(), std::size_t(2));
    // Late news of message 1 while message 2 is current: neither event may end the speaking, only
    // the End of 2 below.
    voice->tell(Voice::Event::Cancel, 1);
    voice->tell(Voice::Event::End, 1);
    QTest::qWait(50);
    QCOMPARE(speaker.state(), Speaker::State::Speaking);
    voice->tell(Voice::Event::End, 2);
    QTRY_COMPARE(speaker.state(), Speaker::State::Ready);
}

// Begin and End come from within Say, before its message number is returned. If the speaker
// dropped them as unknown, it would stay in Speaking and the wait would fail.
void SpeakerTest::say_eventsBeforeSayReturnsCount() {
    const auto voice = std::make_shared<FakeVoiceState>();
    voice->speakAtOnce = true;
    Speaker speaker(nullptr, ConnectorFor(voice), kLong);
    speaker.say(QStringLiteral("あ"));
    QTRY_COMPARE(speaker.state(), Speaker::State::Ready);
}

void SpeakerTest::stop_cancelsAndIsReadyAtOnce() {
    const auto voice = std::make_shared<FakeVoiceState>();
    Speaker speaker(nullptr, ConnectorFor(voice), kLong);
    speaker.say(QStringLiteral("あ"));
    QTRY_COMPARE(voice->lastMessage(), std::size_t(1));
    voice->tell(Voice::Event::Begin, 1);
    speaker.stop();
    // Compared without waiting: stop must not depend on an answer from the voice. The cancel
    // itself may reach the voice later, hence the wait that follows.
    QCOMPARE(speaker.state(), Speaker::State::Ready);
    QTRY_VERIFY(voice->cancels > 0);
    // The voice's own news of the cancel changes nothing.
    voice->tell(Voice::Event::Cancel, 1);
    QTest::qWait(20);
    QCOMPARE(speaker.state(), Speaker::State::Ready);
}

void SpeakerTest::limits_aHungVoiceIsStoppedAndReported_data() {
    QTest::addColumn<bool>("begins");
    QTest::newRow("never begins") << false;
    QTest::newRow("begins and never ends") << true;
}

void SpeakerTest::limits_aHungVoiceIsStoppedAndReported() {
    QFETCH(bool, begins);
    const auto voice = std::make_shared<FakeVoiceState>();
    // When the voice begins, the first limit is 10 s, too long for the wait below, so the failure
    // has to come from the limits after it. When it never begins, the first limit of 100 ms
    // applies.
    Speaker speaker(nullptr, ConnectorFor(voice), SpeechLimits{begins ? 10s : 100ms, 100ms, 1ms});
    QSignalSpy failed(&speaker, &Speaker::failed);
    speaker.say(QStringLiteral("こぼんぶにびちびはば"));
    QTRY_COMPARE(voice->lastMessage(), std::size_t(1));
    if (begins) voice->tell(Voice::Event::Begin, 1);
    QTRY_COMPARE(failed.count(), 1);
    // The second argument of failed tells the cases apart: true here, for a voice that hung, and
    // false for one that refused the text.
    QCOMPARE(failed.at(0).at(1).toBool(), true);
    QCOMPARE(speaker.state(), Speaker::State::Ready);
    QTRY_VERIFY(voice->cancels > 0);
}

void SpeakerTest::refused_reportedAndConnectsAgain() {
    const auto voice = std::make_shared<FakeVoiceState>();
    voice->refuse = true;
    Speaker speaker(nullptr, ConnectorFor(voice), kLong);
    QSignalSpy failed(&speaker, &Speaker::failed);
    speaker.say(QStringLiteral("あ"));
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(1).toBool(), false);
    QCOMPARE(speaker.state(), Speaker::State::Ready);
    {
        const std::lock_guard lock(voice->mutex);
        voice->refuse = false;
    }
    speaker.say(QStringLiteral("い"));
    // The refused text took no number, so the second text is message 1.
    QTRY_COMPARE(voice->lastMessage(), std::size_t(1));
    // One connection for the refused text and a new one for the next: a refusal gives up the old
    // connection.
    QCOMPARE(voice->connects, 2);
}

void SpeakerTest::unreachable_unavailableWithItsReason() {
    const auto voice = std::make_shared<FakeVoiceState>();
    voice->unreachable = true;
    Speaker speaker(nullptr, ConnectorFor(voice), kLong);
    // Connects without a text to say, so a missing daemon is known before anyone asks for speech.
    speaker.prepare();
    QTRY_COMPARE(speaker.state(), Speaker::State::Unavailable);
    QVERIFY(speaker.unavailableBecause());
    QCOMPARE(speaker.unavailableBecause()->cause(), SpeechError::Cause::Unreachable);
    QCOMPARE(speaker.unavailableBecause()->detail(), std::string("no daemon"));
}

// The test's environment points the client library at no daemon and lets it start none.
void SpeakerTest::window_withoutDaemon_speakControlDisabledNamingPackage() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Waited for, as the control may still be enabled when the window first appears.
    QTRY_VERIFY(!form.Button_Speak->isEnabled());
    const QString package = QString::fromUtf8(kVoicePackage.data(), qsizetype(kVoicePackage.size()));
    QVERIFY2(form.Button_Speak->toolTip().contains(package), qPrintable(form.Button_Speak->toolTip()));
    QCOMPARE(form.Button_Speak->toolTip(), WrappingToolTip(form.Button_Speak->accessibleDescription()));
    QCOMPARE(form.Button_Speak->text(), QStringLiteral("読み上げ"));
    QVERIFY(!form.R1->isEnabled());
    QCOMPARE(form.R1->toolTip(), form.Button_Speak->toolTip());
    QCOMPARE(form.R1->text(), QStringLiteral("読み上げ(&R)"));
    QVERIFY(form.T1->toolTipsVisible());
    // The lower area's context menu has the same item, as disabled and with the same tooltip.
    form.Memo_Out->setFocus();
    // Sent to the viewport, where a scroll area's context menu events arrive; the position is
    // given both in the widget and on the screen.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), form.Memo_Out->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form.Memo_Out->viewport(), &event);
    QMenu* menu = nullptr;
    // The assignment is repeated at each try until a menu is the active popup, and leaves it in
    // menu for the checks below.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QAction* item = menu->findChild<QAction*>(QStringLiteral("speak"));
    QVERIFY(item);
    QCOMPARE(menu->actions().constFirst(), item);
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->toolTip(), form.R1->toolTip());
    menu->close();
}

// Needs the full application object, not the guiless one, because the last test shows widgets.
QTEST_MAIN(SpeakerTest)
#include "test_speaker.moc"
