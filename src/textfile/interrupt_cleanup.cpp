#include "interrupt_cleanup.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace textfile::interrupt_cleanup {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Written only with the signals blocked, read only by the handler.
char* volatile tracked = nullptr;

void OnSignal(int signal) {
    if (char* path = tracked) ::unlink(path);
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
}

SignalsHeld::SignalsHeld() {
    const sigset_t set = HandledSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void Track(const QByteArray& path) {
    char* copy = new char[size_t(path.size()) + 1];
    std::memcpy(copy, path.constData(), size_t(path.size()) + 1);
    char* old = tracked;
    tracked = copy;
    delete[] old;
}

void Untrack() {
    char* old = tracked;
    tracked = nullptr;
    delete[] old;
}

}  // namespace textfile::interrupt_cleanup
