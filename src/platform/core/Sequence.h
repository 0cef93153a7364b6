#pragma once
// Timed sequences: coroutines owned by a component that read like the steps they perform:
//
//     Task Door::Swing() {
//         anim->set_bool("open", true);
//         co_await wait(1.0f);
//         locked = false;
//     }
//
// `co_await wait(s)` resumes on the first frame whose game clock has reached the wait's end, and
// never in the frame it was made (so a wait of 0 still waits a frame). `co_await next_frame()`
// resumes on the next frame; `co_await next_fixed_step()` resumes right after the next physics
// step, inside the fixed phase (so delta() is the fixed step). A Task may co_await another Task:
// the inner one runs as part of the outer sequence and is stopped with it.
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/Coroutine.h"

namespace ld {

class Scheduler;
class Component;
struct SequenceEntry;

class Task {
public:
    struct promise_type {
        SequenceEntry* entry = nullptr;        // the started sequence this frame belongs to
        co::coroutine_handle<> continuation;  // the Task that awaits this one, if any

        Task get_return_object() { return Task(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(co::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        [[noreturn]] void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a Task runs it inside the awaiting sequence.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(co::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct FixedStepAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait this many seconds of game time (scaled; a time scale of 0 holds it).
inline WaitAwaiter wait(double seconds) { return WaitAwaiter{seconds}; }
inline NextFrameAwaiter next_frame() { return {}; }
// One step per physics step: as many resumes as fixed steps, whatever the frame rate.
inline FixedStepAwaiter next_fixed_step() { return {}; }

// Names one started sequence, so that it alone can be stopped.
struct SequenceId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(SequenceId, SequenceId) = default;
};

}  // namespace ld
