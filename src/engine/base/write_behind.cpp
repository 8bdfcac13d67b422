/*
 * One mutex guards the waiting write and the outcome. post() fills the single slot and wakes
 * run(), which empties it, executes the write unlocked and publishes the result through finished()
 * for take_outcome().
 */
#include "engine/base/write_behind.hpp"

#include <system_error>

namespace fr {

WriteBehind::~WriteBehind() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();  // the thread runs what waits before it ends
}

// Call with mutex_ held; an outcome not yet taken is overwritten.
void WriteBehind::finished(std::string outcome) {
    outcome_ = std::move(outcome);
    has_outcome_.store(true, std::memory_order_release);
}

void WriteBehind::post(Write write) {
    if (!write) return;
    std::unique_lock lock(mutex_);
    next_ = std::move(write);
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            Write now = std::move(next_);
            next_ = nullptr;
            // Runs with mutex_ still held, so the write must not call post() or drain().
            finished(now());
            return;
        }
    }
    lock.unlock();
    wake_.notify_one();
}

void WriteBehind::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !next_ && !busy_; });
}

std::optional<std::string> WriteBehind::take_outcome() {
    if (!has_outcome()) return std::nullopt;
    std::lock_guard lock(mutex_);
    std::optional<std::string> outcome = std::move(outcome_);
    outcome_.reset();
    has_outcome_.store(false, std::memory_order_relaxed);
    return outcome;
}

void WriteBehind::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || next_; });
        if (!next_) return;  // stopping, nothing waits
        Write write = std::move(next_);
        // A moved-from std::function may still test as non-empty, and the loop would then run it
        // again.
        next_ = nullptr;
        // Set under the lock that emptied next_, so drain() sees no gap.
        busy_ = true;
        lock.unlock();
        std::string outcome = write();
        lock.lock();
        busy_ = false;
        finished(std::move(outcome));
        idle_.notify_all();
    }
}

}  // namespace fr
