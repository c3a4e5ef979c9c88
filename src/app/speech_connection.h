#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// The Debian package that gives speech-dispatcher a Japanese voice; it brings the daemon.
inline constexpr std::string_view kVoicePackage = "speech-dispatcher-espeak-ng";

// The desktop's voice: a connection to speech-dispatcher through its own client library,
// speaking Japanese. Its calls wait for the daemon's answer, so the window makes them on a
// thread of its own (Speaker).

// Why the voice cannot speak: what happened, not how to say it; the window words it.
class SpeechError : public std::runtime_error {
public:
    enum class Cause {
        Unreachable,  // no daemon could be reached or started (not installed, or refused)
        NoJapanese,   // the daemon has no output module with a Japanese voice
        Refused,      // the daemon refused a request
    };
    SpeechError(Cause cause, std::string detail);
    Cause cause() const { return cause_; }
    // The daemon's or the library's own reason, as it gave it.
    const std::string& detail() const { return detail_; }

private:
    Cause cause_;
    std::string detail_;
};

// What speaking needs of a voice: SpeechConnection is the desktop's, tests have their own.
class Voice {
public:
    enum class Event { Begin, End, Cancel };
    // Called on a thread of the voice's own, for the message Say numbered `message`.
    using EventHandler = std::function<void(Event event, std::size_t message)>;

    virtual ~Voice() = default;
    // Starts speaking `utf8`, in place of anything still being said, and returns the
    // message's number. Its events may come before this returns. Throws SpeechError
    // (Refused).
    virtual std::size_t Say(const std::string& utf8) = 0;
    // Stops what is being said; nothing when nothing is.
    virtual void Cancel() = 0;
};

class SpeechConnection final : public Voice {
public:

    // Connects (the client library starts the daemon where it is installed and not
    // running), and chooses a Japanese voice: of the daemon's output modules, the one it
    // uses by default if it speaks Japanese, else espeak-ng's, else the first that does.
    // Throws SpeechError.
    explicit SpeechConnection(EventHandler handler);
    ~SpeechConnection() override;
    SpeechConnection(const SpeechConnection&) = delete;
    SpeechConnection& operator=(const SpeechConnection&) = delete;

    std::size_t Say(const std::string& utf8) override;
    void Cancel() override;

    // The module that speaks, as the daemon names it.
    const std::string& module() const { return module_; }

private:
    struct Handle;
    Handle* handle_;
    std::string module_;
};
