/*
 * Passes one job at a time between the frame's thread and a helper through state_. The states run
 * from kIdle through kAwake, if wake() was called, to kJob, kRunning and kDone, and wait() sets
 * kIdle again. Both threads may try to take a job; the exchange from kJob to kRunning lets exactly
 * one of them have it.
 */
#include "render/frame_worker.hpp"

#include <chrono>
#include <system_error>
#include <utility>

namespace fr {

FrameWorker::FrameWorker() {
#ifndef __EMSCRIPTEN__
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        // No thread to be had: jobs run inline, as in the browser.
    }
#endif
}

FrameWorker::~FrameWorker() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wakeup_.notify_all();
    thread_.join();
}

void FrameWorker::set_state(State s) {
    {
        // The atomic alone is not enough: without the lock, the change could fall between the
        // helper's check of its condition and its going to sleep, and the notification would be
        // lost.
        std::lock_guard lock(mutex_);
        state_.store(s, std::memory_order_release);
    }
    wakeup_.notify_one();
}

void FrameWorker::wake() {
    if (!threaded() || state_.load(std::memory_order_acquire) != kIdle) return;
    {
        std::lock_guard lock(mutex_);
        int idle = kIdle;
        // Moves on from kIdle only, so it cannot overwrite a state that belongs to a job.
        state_.compare_exchange_strong(idle, kAwake, std::memory_order_acq_rel);
    }
    wakeup_.notify_one();
}

void FrameWorker::start(void (*fn)(void*), void* arg) {
    if (!threaded()) {
        fn(arg);
        return;
    }
    // These plain fields must be written before set_state(kJob). Its release store makes them
    // visible to whichever thread takes the job.
    fn_ = fn;
    arg_ = arg;
    error_ = nullptr;
    set_state(kJob);
}

void FrameWorker::run_job() {
    try {
        fn_(arg_);
    } catch (...) {
        error_ = std::current_exception();  // handed to the waiting thread
    }
}

void FrameWorker::wait() {
    if (!threaded()) return;
    int s = state_.load(std::memory_order_acquire);
    if (s == kJob && state_.compare_exchange_strong(s, kRunning, std::memory_order_acq_rel)) {
        run_job();  // not picked up yet: do it here rather than wait for a core
    } else {
        // The failed exchange has put the current state into s, so a job the helper took a moment
        // ago shows here as kRunning or kDone.
        if (s != kRunning && s != kDone) return;  // nothing was handed over
        for (int spins = 0; state_.load(std::memory_order_acquire) != kDone; ++spins) {
            if (spins > 64) std::this_thread::yield();
        }
    }
    // Back to kIdle before rethrowing, so the worker can take another job after one that threw.
    state_.store(kIdle, std::memory_order_release);
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void FrameWorker::loop() {
    using Clock = std::chrono::steady_clock;
    const auto spin = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kSpinSeconds));
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wakeup_.wait(lock, [&] {
                const int s = state_.load(std::memory_order_acquire);
                return stop_ || s == kAwake || s == kJob;
            });
            if (stop_) return;
        }
        // Woken ahead of the job: watch for it, and go back to sleep if none comes.
        const auto until = Clock::now() + spin;
        while (state_.load(std::memory_order_acquire) == kAwake) {
            if (Clock::now() < until) continue;
            int awake = kAwake;
            // If this exchange fails, a job came in at the last moment; the loop condition then
            // sees kJob and leaves the loop to run it.
            if (state_.compare_exchange_strong(awake, kIdle, std::memory_order_acq_rel)) break;
        }
        int job = kJob;
        // Fails when the watch ran out or wait() took the job itself; either way the helper goes
        // back to sleep.
        if (!state_.compare_exchange_strong(job, kRunning, std::memory_order_acq_rel)) continue;
        run_job();
        state_.store(kDone, std::memory_order_release);
    }
}

}  // namespace fr
