// Routines: timed sequences written as C++20 coroutines, owned by a component.
//
//   Routine Door::Open(float delay) { co_await seconds(delay); ...; co_await next_frame(); }
//   start_routine(Open(0.5f));
//
// A routine runs synchronously up to its first wait when started. Every wait suspends at least until the
// next frame's routine phase: seconds(t) resumes on the first frame whose scaled time is at or past the
// start time plus t (so a wait of 0 resumes on the next frame); next_frame() on the next frame;
// until(pred) on the first later frame on which pred() holds (tested once per frame). Routines are member
// functions taking arguments by value; a capturing lambda that is itself a coroutine would dangle.
// Destroying or deactivating the owner ends its routines (a routine never resumes into a dead object).
// An exception escaping a routine is logged and ends that routine only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace fr {

using RoutineId = std::uint64_t;

enum class WaitKind { None, Seconds, UnscaledSeconds, NextFrame, Until };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> predicate;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};

inline WaitAwaiter seconds(double s) { return {{WaitKind::Seconds, s, {}}}; }
inline WaitAwaiter unscaled_seconds(double s) { return {{WaitKind::UnscaledSeconds, s, {}}}; }
inline WaitAwaiter next_frame() { return {{WaitKind::NextFrame, 0.0, {}}}; }
inline WaitAwaiter until(std::function<bool()> predicate) { return {{WaitKind::Until, 0.0, std::move(predicate)}}; }

}  // namespace fr
