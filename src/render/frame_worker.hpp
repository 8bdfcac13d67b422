// FrameWorker: one helper thread for a frame's CPU-side work that can run while the main thread is held
// up in the driver. With software GL the main thread spends most of a frame inside the draw calls (the
// driver shades and bins the vertices there); the interface's quads are worked out meanwhile.
//
// The frame calls wake() early (before the game update), so the thread is already up and spinning when
// run() hands it the job: a cold wake-up of a sleeping thread costs about as much as the job itself on a
// shared virtual machine. wait() returns once the job is done; every write the job made is visible after
// it. A thread that is woken but gets no job goes back to sleep after kSpinSeconds. A job the thread has
// not picked up by wait() (a busy machine left it without a core) is done by the waiting thread itself, so
// a frame is never slower than doing the work in line.
//
// Choices: without threads (the browser build) or when the thread cannot be started, run() does the job
// at once, so callers never need a second path. Only one job at a time: run() and wait() pair up. What
// the job throws is thrown again by wait().
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace fr {

class FrameWorker {
public:
    static constexpr double kSpinSeconds = 0.002;

    FrameWorker();
    ~FrameWorker();
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    // True when jobs run on the helper thread (false: inline).
    bool threaded() const { return thread_.joinable(); }
    // A job is coming soon: stop sleeping and watch for it.
    void wake();
    // Starts `job()` (kept by reference: it must outlive wait()).
    template <class Job>
    void run(Job& job) {
        start(+[](void* j) { (*static_cast<Job*>(j))(); }, &job);
    }
    // Returns once the job handed to run() has finished (at once when none is running).
    void wait();

private:
    enum State : int { kIdle, kAwake, kJob, kRunning, kDone };
    void run_job();
    void start(void (*fn)(void*), void* arg);
    void loop();
    void set_state(State s);

    std::mutex mutex_;
    std::condition_variable wakeup_;
    std::atomic<int> state_{kIdle};
    bool stop_ = false;  // under mutex_
    void (*fn_)(void*) = nullptr;
    void* arg_ = nullptr;
    std::exception_ptr error_;  // what the job threw, rethrown by wait()
    std::thread thread_;
};

}  // namespace fr
