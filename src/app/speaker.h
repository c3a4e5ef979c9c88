#pragma once

#include "speech_connection.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// How long a voice may take before it counts as hung: to begin, and to say a text once it
// has begun. Far beyond a slow voice's pace, so that only a voice that has stopped working
// is stopped.
struct SpeechLimits {
    std::chrono::milliseconds start{10000};
    std::chrono::milliseconds length{10000};        // for any text
    // and for each UTF-16 unit: a voice says some ten kana a second, this a quarter of that
    std::chrono::milliseconds perCharacter{400};
};

// Speaks texts through a voice (the desktop's SpeechConnection unless told otherwise) that
// is made and used on a thread of its own, so that the window never waits for the daemon,
// and tells what happens through signals on the window's thread. A voice that does not
// begin, or does not end, in its time is stopped and reported.
class Speaker : public QObject {
    Q_OBJECT

public:
    using Connector = std::function<std::unique_ptr<Voice>(Voice::EventHandler)>;

    enum class State {
        Unknown,      // not asked yet, or asking
        Unavailable,  // unavailableBecause() says why
        Ready,
        Speaking,     // from say() until the text has been said or stopped
    };

    explicit Speaker(QObject* parent = nullptr, Connector connector = {}, SpeechLimits limits = {});
    ~Speaker() override;

    State state() const { return state_; }
    const std::optional<SpeechError>& unavailableBecause() const { return unavailable_; }

    // Connects in the background, where not connected yet.
    void prepare();
    // Says `text` (connecting first where needed), in place of anything still being said.
    void say(const QString& text);
    void stop();

signals:
    void stateChanged();
    // The voice failed with a text, or stopped answering in its time: `error` says which.
    void failed(const SpeechError& error, bool timedOut);

private:
    struct Worker;
    void post(std::function<void()> task);
    void setState(State state);
    // On the window's thread, as the worker tells it.
    void connected(std::optional<SpeechError> error);
    void sayFailed(const SpeechError& error);
    void voiceEvent(Voice::Event event, unsigned long long utterance);
    void timeOut();

    std::shared_ptr<Worker> worker_;
    bool started_ = false;  // the worker's thread
    State state_ = State::Unknown;
    std::optional<SpeechError> unavailable_;
    bool preparing_ = false;
    unsigned long long utterance_ = 0;  // the text being said, by number
    bool begun_ = false;
    qsizetype length_ = 0;
    SpeechLimits limits_;
    QTimer limit_;
};
