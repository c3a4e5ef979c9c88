#include "files/interrupt_cleanup.h"
#include "interrupt_tracking.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace files::interrupt_cleanup {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Written only with the signals blocked in the thread that writes, read by the handler.
// Lock-free, so that the handler may read it whichever thread it interrupts, and a thread
// other than the handler's may untrack (the second thread of the filter writes too).
std::atomic<char*> tracked{nullptr};
// Set by a handler before it reads `tracked`, never cleared (the handler ends the
// program): an untracked path is freed only while no handler can hold it. Both are
// sequentially consistent, so that of a handler's read and an untracking, whichever comes
// second sees the other.
std::atomic<bool> handling{false};
static_assert(std::atomic<char*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// A path that no handler is reading or can read any more; one that a handler may be
// reading is left to the end of the program, which the handler is bringing about.
void Release(char* path) {
    if (!handling.load()) delete[] path;
}

void OnSignal(int signal) {
    handling.store(true);
    if (char* path = tracked.load()) ::unlink(path);
    // The disposition is back to the default (SA_RESETHAND), and the signal stays blocked
    // until the handler returns, when it ends the program.
    ::raise(signal);
}

sigset_t HandledSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void Install() {
    for (int signal : kSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
    // A write past the file size limit then fails with EFBIG, and is cleaned up and
    // reported as any other failed write, instead of ending the program on the spot.
    ::signal(SIGXFSZ, SIG_IGN);
}

SignalsHeld::SignalsHeld() {
    const sigset_t set = HandledSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void Track(const QByteArray& path) {
    char* copy = new char[size_t(path.size()) + 1];
    std::memcpy(copy, path.constData(), size_t(path.size()) + 1);
    Release(tracked.exchange(copy));
}

void Untrack() { Release(tracked.exchange(nullptr)); }

}  // namespace files::interrupt_cleanup
