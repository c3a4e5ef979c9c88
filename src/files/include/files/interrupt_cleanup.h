#pragma once

#include <QByteArray>

#include <csignal>

// Removes a named temporary file when the program is interrupted, then lets the signal end
// the program as it would have. SIGKILL cannot be caught: after it the file stays.
namespace files::interrupt_cleanup {

// Handles SIGINT, SIGTERM, SIGHUP and SIGPIPE from now on, except those already ignored
// (as under nohup), and ignores SIGXFSZ. Without this call tracking costs nothing and does
// nothing. Threads started later must block these signals (SignalsHeld around their
// start), so that the handler runs on the main thread.
void Install();

// Blocks the handled signals while alive, so that a file is created and tracked, or
// untracked and removed, as one step.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;  // the mask before
};

}  // namespace files::interrupt_cleanup
