/*
 * Sizes, starts and joins the threads of a run, puts their writes in order and wakes those that
 * wait for input. Threads started by the Crew constructor are held until their final number is
 * known, then run the job. Writers wait in Turns::Await until Pass moves the turn to their part or
 * End stops the run. StopSignal covers the wait a condition variable cannot end, a poll on a
 * descriptor.
 */
#include "lanes.h"

#include "files/interrupt_cleanup.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <new>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace cli {

int UsableThreads(int most) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int processors = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    // The inner max keeps the upper bound from falling below the lower: with 16 processors, `most`
    // 4 gives 4 and `most` 0 gives 1.
    return std::clamp(processors, 1, std::max(most, 1));
}

void WriteInSlices(Sink& sink, QByteArrayView bytes) {
    // As much as cat and most readers take at once.
    constexpr qsizetype kSlice = 128 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kSlice)
        sink.Write(bytes.sliced(at, std::min(kSlice, bytes.size() - at)));
}

bool Turns::Await(std::int64_t k, int lane) {
    std::unique_lock lock(mutex_);
    // The end takes precedence: a lane whose turn has come still gets false once over_ is set.
    waiting_[std::size_t(lane)].wait(lock, [&] { return over_ || next_ == k; });
    return !over_;
}

bool Turns::Over() {
    std::lock_guard lock(mutex_);
    return over_;
}

void Turns::Pass(int lane) {
    {
        std::lock_guard lock(mutex_);
        ++next_;
    }
    // `lane` must be the one awaiting the new next_; waking another would leave the right one
    // asleep.
    waiting_[std::size_t(lane)].notify_all();
}

void Turns::End() {
    {
        std::lock_guard lock(mutex_);
        over_ = true;
    }
    for (std::condition_variable& lane : waiting_) lane.notify_all();
}

StopSignal::StopSignal() : event_(::eventfd(0, EFD_CLOEXEC)) {}

StopSignal::~StopSignal() {
    if (event_ >= 0) ::close(event_);
}

void StopSignal::Raise() {
    // The count is not read back here, so the event stays readable and later waits end at once
    // too.
    if (event_ >= 0) [[maybe_unused]] const int n = ::eventfd_write(event_, 1);
}

bool StopSignal::AwaitInput(int fd) const {
    pollfd polled[2] = {{fd, POLLIN, 0}, {event_, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(polled, event_ >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true;  // the read itself says what is wrong
        // Checked before the input, so a raised stop wins when both are ready; without an eventfd
        // this entry stays 0.
        if (polled[1].revents != 0) return false;
        if (polled[0].revents != 0) return true;
    }
}

bool StopSignal::InputWaiting(int fd) {
    pollfd polled{fd, POLLIN, 0};
    int n;
    do n = ::poll(&polled, 1, 0);
    while (n < 0 && errno == EINTR);
    return n > 0;
}

Crew::Crew(const ParallelSystem& system, int wanted, std::function<void(int lane, int lanes)> job)
    : job_(std::move(job)), failures_(std::size_t(std::max(wanted, 1))) {
    // Room for every thread up front, so that push_back cannot fail to allocate while holding a
    // running thread.
    threads_.reserve(failures_.size() - 1);
    files::interrupt_cleanup::SignalsHeld held;
    for (int lane = 1; lane < wanted; ++lane) {
        std::function<void()> body = [this, lane] {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
            int lanes = 0;
            {
                std::unique_lock lock(mutex_);
                // Until started_ is set the constructor may still be growing threads_, which
                // lanes() counts.
                ready_.wait(lock, [&] { return started_; });
                lanes = this->lanes();
            }
            try {
                job_(lane, lanes);
            } catch (...) {
                failures_[std::size_t(lane)] = std::current_exception();
            }
        };
        try {
            threads_.push_back(system.startThread ? system.startThread(std::move(body)) : std::thread(std::move(body)));
        } catch (const std::system_error&) {
            // Stopping at the first failure keeps lane numbers without gaps: if lane 3 of 4 fails,
            // lanes() is 3.
            break;  // fewer lanes: a process limit is not the user's fault
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    {
        std::lock_guard lock(mutex_);
        started_ = true;
    }
    ready_.notify_all();
}

Crew::~Crew() { joinAll(); }

void Crew::joinAll() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void Crew::Join() {
    // Joining first makes the slots of failures_ readable without a lock.
    joinAll();
    for (const std::exception_ptr& failure : failures_)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace cli
