#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace engine {

class RoutineScheduler;
struct RoutineState;

namespace detail {
/// Coroutine frames of routines come from per-thread free lists of a few sizes: a routine started
/// again (a timer, a knock-down's get-up) reuses the frame of one that ended.
void* AllocateRoutineFrame(std::size_t bytes);
void FreeRoutineFrame(void* frame, std::size_t bytes) noexcept;
/// Fills this thread's lists with frames of every kept size up to 512 bytes (once per thread), so
/// that the first routines of a race (a first knock-down's get-up) allocate nothing either.
void ReserveRoutineFrames();
}  // namespace detail

/// A timed routine: a C++20 coroutine owned by a component and resumed by the engine's frame
/// loop. Write `engine::Routine Run() { ...; co_await engine::NextFrame(); ... }` and start it with
/// `Component::StartRoutine(Run())`. It ends when its body returns, when it is stopped, or when
/// its component is destroyed or its object deactivated.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::exception_ptr exception;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
        static void* operator new(std::size_t bytes) { return detail::AllocateRoutineFrame(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept {
            detail::FreeRoutineFrame(frame, bytes);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (_handle) {
            _handle.destroy();
        }
    }
    /// Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = _handle;
        _handle = {};
        return h;
    }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

/// Identifies a started routine. Stopping a finished or stopped routine is a no-op.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

/// What a suspended routine waits for.
enum class WaitKind { NextFrame, EndOfFrame, NextPhysicsStep, GameSeconds, RealSeconds };

namespace detail {
/// Records the wait in the routine's state; the scheduler resumes it when the wait is over.
void SuspendRoutine(Routine::Handle handle, WaitKind kind, double seconds);

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const { SuspendRoutine(handle, kind, seconds); }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes in the next frame's routine pass (after `Update`).
inline detail::WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame};
}
/// Resumes at the end of this frame, after rendering.
inline detail::WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame};
}
/// Resumes in the next physics step, after `FixedUpdate`.
inline detail::WaitAwaiter NextPhysicsStep() {
    return {WaitKind::NextPhysicsStep};
}
/// Resumes once `seconds` of game time have passed; stands still while the time scale is 0.
inline detail::WaitAwaiter Seconds(double seconds) {
    return {WaitKind::GameSeconds, seconds};
}
/// Resumes once `seconds` of real (unscaled) time have passed.
inline detail::WaitAwaiter RealSeconds(double seconds) {
    return {WaitKind::RealSeconds, seconds};
}

}  // namespace engine
