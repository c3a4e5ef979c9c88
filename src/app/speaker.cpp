#include "speaker.h"

#include <QMetaObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The thread that owns the connection. Its tasks run in order; what they find out goes to
// the Speaker as queued calls, and only while the Speaker lives (`speaker`, under `mutex`).
struct Speaker::Worker {
    Speaker::Connector connector;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<std::function<void()>> tasks;
    bool quitting = false;
    bool done = false;
    Speaker* speaker = nullptr;
    std::unique_ptr<Voice> connection;  // the thread's own

    // Which utterance the daemon's message numbers stand for. The library tells of a
    // message, from its own thread, before Say has returned its number: what it tells
    // meanwhile waits in `early`. Messages of other utterances are stale.
    std::mutex messagesMutex;
    unsigned long long utterance = 0;
    std::size_t message = 0;  // 0 while Say is under way
    std::vector<std::pair<Voice::Event, std::size_t>> early;

    // Runs `call` on the Speaker's thread, unless the Speaker is gone by then.
    template <typename Call>
    void tell(Call call) {
        const std::lock_guard lock(mutex);
        if (!speaker) return;
        QMetaObject::invokeMethod(
            speaker, [s = QPointer<Speaker>(speaker), call] { if (s) call(*s); }, Qt::QueuedConnection);
    }

    void tellEvent(Voice::Event event, unsigned long long said) {
        tell([event, said](Speaker& s) { s.voiceEvent(event, said); });
    }

    void onEvent(Voice::Event event, std::size_t from) {
        const std::lock_guard lock(messagesMutex);
        if (message == 0)
            early.emplace_back(event, from);
        else if (from == message)
            tellEvent(event, utterance);
    }

    void post(std::function<void()> task) {
        {
            const std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }

    // A connection, made where there is none; the reason where none can be had.
    std::optional<SpeechError> ensureConnected(const std::shared_ptr<Worker>& self) {
        if (connection) return std::nullopt;
        try {
            const std::weak_ptr<Worker> weak = self;
            connection = connector([weak](Voice::Event event, std::size_t from) {
                if (const auto worker = weak.lock()) worker->onEvent(event, from);
            });
            return std::nullopt;
        } catch (const SpeechError& e) {
            return e;
        } catch (const std::exception& e) {
            return SpeechError(SpeechError::Cause::Unreachable, e.what());
        }
    }

    void say(const std::string& utf8, unsigned long long said) {
        {
            const std::lock_guard lock(messagesMutex);
            utterance = said;
            message = 0;
            early.clear();
        }
        std::size_t number = 0;
        try {
            number = connection->Say(utf8);
        } catch (...) {
            const std::lock_guard lock(messagesMutex);
            message = std::size_t(-1);
            throw;
        }
        const std::lock_guard lock(messagesMutex);
        message = number;
        for (const auto& [event, from] : early)
            if (from == number) tellEvent(event, said);
        early.clear();
    }

    static void run(const std::shared_ptr<Worker>& self) {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(self->mutex);
                self->wake.wait(lock, [&] { return self->quitting || !self->tasks.empty(); });
                if (self->tasks.empty()) break;
                task = std::move(self->tasks.front());
                self->tasks.pop_front();
            }
            try {
                task();
            } catch (...) {
                // A task reports its own failures; nothing may end the thread.
            }
        }
        self->connection.reset();
        {
            const std::lock_guard lock(self->mutex);
            self->done = true;
        }
        self->finished.notify_all();
    }
};

Speaker::Speaker(QObject* parent, Connector connector, SpeechLimits limits)
    : QObject(parent), worker_(std::make_shared<Worker>()), limits_(limits) {
    worker_->connector = connector ? std::move(connector) : [](Voice::EventHandler handler) -> std::unique_ptr<Voice> {
        return std::make_unique<SpeechConnection>(std::move(handler));
    };
    worker_->speaker = this;
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, &Speaker::timeOut);
}

// The thread starts with the first task, not with the window: a window that never speaks
// starts none. Detached: a daemon that never answers must not hold the program at its end;
// the thread keeps the worker alive as long as it runs.
void Speaker::post(std::function<void()> task) {
    if (!started_) {
        started_ = true;
        std::thread([worker = worker_] { Worker::run(worker); }).detach();
    }
    worker_->post(std::move(task));
}

Speaker::~Speaker() {
    if (!started_) return;
    std::unique_lock lock(worker_->mutex);
    worker_->speaker = nullptr;
    worker_->tasks.clear();
    worker_->quitting = true;
    worker_->wake.notify_one();
    // Long enough to close a connection that answers, so that nothing is left speaking.
    worker_->finished.wait_for(lock, std::chrono::seconds(2), [this] { return worker_->done; });
}

void Speaker::setState(State state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}

void Speaker::prepare() {
    if (preparing_ || state_ == State::Ready || state_ == State::Speaking) return;
    preparing_ = true;
    const std::weak_ptr<Worker> weak = worker_;
    post([weak] {
        const auto worker = weak.lock();
        if (!worker) return;
        const std::optional<SpeechError> error = worker->ensureConnected(worker);
        worker->tell([error](Speaker& s) { s.connected(error); });
    });
}

void Speaker::connected(std::optional<SpeechError> error) {
    preparing_ = false;
    unavailable_ = std::move(error);
    if (state_ != State::Speaking) setState(unavailable_ ? State::Unavailable : State::Ready);
}

void Speaker::say(const QString& text) {
    const unsigned long long utterance = ++utterance_;
    begun_ = false;
    length_ = text.size();
    setState(State::Speaking);
    limit_.start(limits_.start);
    const std::weak_ptr<Worker> weak = worker_;
    post([weak, utf8 = text.toStdString(), utterance] {
        const auto worker = weak.lock();
        if (!worker) return;
        if (std::optional<SpeechError> error = worker->ensureConnected(worker)) {
            worker->tell([e = *error](Speaker& s) {
                s.connected(e);
                s.sayFailed(e);
            });
            return;
        }
        try {
            worker->say(utf8, utterance);
        } catch (const SpeechError& e) {
            // A connection that refuses may be broken: the next text connects again.
            worker->connection.reset();
            worker->tell([e](Speaker& s) { s.sayFailed(e); });
        }
    });
}

void Speaker::stop() {
    if (state_ != State::Speaking) return;
    limit_.stop();
    ++utterance_;  // what the voice still tells of the old text no longer counts
    setState(unavailable_ ? State::Unavailable : State::Ready);
    const std::weak_ptr<Worker> weak = worker_;
    post([weak] {
        const auto worker = weak.lock();
        if (worker && worker->connection) worker->connection->Cancel();
    });
}

void Speaker::sayFailed(const SpeechError& error) {
    if (state_ != State::Speaking) return;
    limit_.stop();
    setState(unavailable_ ? State::Unavailable : State::Ready);
    emit failed(error, false);
}

void Speaker::voiceEvent(Voice::Event event, unsigned long long utterance) {
    if (utterance != utterance_ || state_ != State::Speaking) return;
    if (event == Voice::Event::Begin) {
        begun_ = true;
        limit_.start(limits_.length + limits_.perCharacter * length_);
        return;
    }
    limit_.stop();
    setState(State::Ready);
}

void Speaker::timeOut() {
    if (state_ != State::Speaking) return;
    const SpeechError error(SpeechError::Cause::Refused,
                            begun_ ? "the voice did not finish in its time" : "the voice did not begin in its time");
    stop();
    emit failed(error, true);
}
