// WriteBehind: runs a write on a thread of its own, so a frame never waits for the file system (renaming
// a file over another can hold the caller for a millisecond or more while the disk catches up).
//
// Only the newest write matters: one handed over while an older one still waits replaces it (each write
// carries everything the older one did). Writes run one at a time, in the order handed over; drain()
// blocks until none waits or runs, so a write the caller then makes itself cannot be overtaken.
//
// Choices: the thread starts at the first write and ends with the WriteBehind, after running what waits;
// where no thread can be started a write runs at once, in the caller. A write reports how it went as a
// string (empty: it worked); the outcome of the newest finished write is kept until taken.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace fr {

class WriteBehind {
public:
    using Write = std::function<std::string()>;  // empty when it worked, else why it did not

    WriteBehind() = default;
    ~WriteBehind();  // runs what waits, then stops the thread
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    void post(Write write);
    // Blocks until no write waits or runs.
    void drain();
    // How the newest write that finished since the last call went (empty: it worked); nothing when none
    // finished.
    std::optional<std::string> take_outcome();
    // A finished write's outcome waits to be taken (cheap: asked every frame).
    bool has_outcome() const { return has_outcome_.load(std::memory_order_acquire); }

private:
    void run();
    void finished(std::string outcome);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Write next_;         // waiting; empty: none
    bool busy_ = false;  // the thread is running a write it took
    bool stop_ = false;
    std::optional<std::string> outcome_;
    std::atomic<bool> has_outcome_{false};  // outcome_ holds one: lets take_outcome() skip the lock
    std::thread thread_;
};

}  // namespace fr
