#pragma once

#include "filter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// What the filter's threads share: how many to start, the threads themselves, and the
// order in which they write.
namespace cli {

// How many threads a translation of one input may use: the processors this process may
// run on (its affinity, as taskset or a container sets it), at most `most`.
int UsableThreads(int most);

// Writes `bytes` a slice at a time: the reader of a pipe, woken at each write, then
// takes each slice while it is still in the cache, where a write of a whole piece
// would keep it waiting till the end of the piece.
void WriteInSlices(Sink& sink, QByteArrayView bytes);

// Whose turn it is to write: the parts of a run (numbered from 0) are written in order,
// whichever thread made them, and once the run is over (its end, a part that cannot be
// made, a failure) no other part is. Each lane waits on its own condition, so that a pass
// wakes only the lane whose part is next.
class Turns {
public:
    explicit Turns(int lanes) : waiting_(std::size_t(std::max(lanes, 1))) {}
    // Waits, on `lane`, for part k's turn; false when the run ended before it.
    bool Await(std::int64_t k, int lane);
    bool Over();
    // The next part is `lane`'s.
    void Pass(int lane);
    void End();

private:
    std::mutex mutex_;
    std::vector<std::condition_variable> waiting_;  // by lane
    std::int64_t next_ = 0;
    bool over_ = false;
};

// Tells a thread that waits for input that the run is over, so that a run that failed
// does not wait for input that may never come (a terminal, a pipe left open).
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Raise();
    // Waits until `fd` can be read without waiting (it has bytes, its end or an error);
    // false when raised first.
    bool AwaitInput(int fd) const;
    // Whether `fd` holds bytes, or its end, right now.
    static bool InputWaiting(int fd);

private:
    int event_;  // an eventfd, readable once raised
};

// Items handed by a reading thread to the lanes that work on them, item j to lane j % lanes,
// one at a time a lane; and the turns in which the lanes write. Stop ends the run for all:
// the lanes at their next wait or turn, the reading thread at once, even while it waits
// for input.
template <typename Item>
class Relay {
public:
    explicit Relay(int lanes)
        : turns(lanes), items_(std::size_t(std::max(lanes, 1))), full_(items_.size()), filled_(items_.size()) {}

    // The reading thread: lane's item once the lane is done with the last one, to fill and
    // Hand on; nullptr when the run is over.
    Item* Empty(std::size_t lane) {
        std::unique_lock lock(mutex_);
        emptied_.wait(lock, [&] { return over_ || !full_[lane]; });
        return over_ ? nullptr : &items_[lane];
    }
    void Hand(std::size_t lane) {
        {
            std::lock_guard lock(mutex_);
            full_[lane] = true;
        }
        filled_[lane].notify_all();
    }

    // A lane: its next item once handed on; nullptr when the run is over.
    Item* Filled(std::size_t lane) {
        std::unique_lock lock(mutex_);
        filled_[lane].wait(lock, [&] { return over_ || full_[lane]; });
        return over_ ? nullptr : &items_[lane];
    }
    // The lane no longer needs its item.
    void Done(std::size_t lane) {
        {
            std::lock_guard lock(mutex_);
            full_[lane] = false;
        }
        emptied_.notify_all();
    }

    void Stop() {
        turns.End();
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        for (std::condition_variable& lane : filled_) lane.notify_all();
        emptied_.notify_all();
        stopped.Raise();
    }

    Turns turns;
    StopSignal stopped;

private:
    std::mutex mutex_;
    std::vector<Item> items_;                      // one a lane
    std::vector<char> full_;                       // by lane
    std::vector<std::condition_variable> filled_;  // by lane
    std::condition_variable emptied_;
    bool over_ = false;
};

// Threads beside the calling one, each running `job(lane, lanes)` once: lane 0 is the
// caller's, lanes 1 .. lanes - 1 the threads', `lanes` how many could be had (a process or
// container limit may allow fewer than asked for, or none). A job's exception comes back
// to Join; without Join (another exception is on its way out) it is dropped, but every
// thread still ends before what the jobs use does.
class Crew {
public:
    // Starts up to `wanted` - 1 threads. Each is started with the cleanup's signals
    // blocked, which it inherits: they must reach the main thread, whose handler removes the
    // temporary file that the main thread owns. All but SIGPIPE: these threads write too,
    // and a write of theirs to a closed pipe must end the program as the main thread's
    // does, not come back as EPIPE.
    Crew(const ParallelSystem& system, int wanted, std::function<void(int lane, int lanes)> job);
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    // The caller's lane and the threads': at least 1.
    int lanes() const { return int(threads_.size()) + 1; }
    // Waits for every thread; rethrows the failure of the lowest lane that failed.
    void Join();

private:
    void joinAll();

    std::function<void(int, int)> job_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool started_ = false;  // every thread that could be had is; lanes() is final
    std::vector<std::exception_ptr> failures_;  // by lane; each written by its thread
    std::vector<std::thread> threads_;
};

// A run of a reading thread, this one, and lanes on the threads that can be had (up to
// `threads` - 1), which take `relay`'s items: `work(lane, lanes)` on each of those threads,
// `read(lanes)` here. False, having done nothing, when no other thread can be had.
template <typename Item, typename Work, typename Read>
bool RunRelayed(const ParallelSystem& system, int threads, Relay<Item>& relay, Work&& work, Read&& read) {
    Crew crew(system, threads, [&](int lane, int lanes) { work(lane - 1, lanes - 1); });
    if (crew.lanes() == 1) return false;
    try {
        read(crew.lanes() - 1);
    } catch (...) {
        relay.Stop();
        throw;
    }
    crew.Join();
    return true;
}

}  // namespace cli
