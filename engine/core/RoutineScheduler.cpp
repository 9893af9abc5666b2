/*
 * Starts coroutines, records what each one waits for and resumes it once the clocks allow. A
 * waiting body reaches the scheduler through the state pointer in its promise: SuspendRoutine
 * calls Suspend, which stores the wait, and a later Resume collects the due records and passes
 * them to Run. Ending takes two steps: Finish destroys the frame at once, but the record stays in
 * _routines until Compact runs at pass depth zero, so record pointers held further up the stack
 * stay valid.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/Time.h"
#include "engine/core/detail/Lifecycle.h"

namespace engine {

namespace detail {
void SuspendRoutine(Routine::Handle handle, WaitKind kind, double seconds) {
    RoutineState* state = handle.promise().state;
    if (state == nullptr || state->scheduler == nullptr) {
        throw InvalidOperationError("a routine waited without being started by Component::StartRoutine");
    }
    state->scheduler->Suspend(*state, kind, seconds);
}
}  // namespace detail

RoutineScheduler::RoutineScheduler(const TimeState& time) : _time(time) {
    _spareStates.reserve(MaxSpareStates);
    // The states, frames and list places of the first routines a race starts, made before it.
    _routines.reserve(ReservedStates);
    for (std::size_t i = 0; i < ReservedStates; ++i) {
        _spareStates.push_back(std::make_unique<RoutineState>());
    }
    detail::ReserveRoutineFrames();
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : _routines) {
        // Handles do not own their frames, so unfinished ones are destroyed here; ended records
        // have a null handle.
        if (state->handle) {
            state->handle.destroy();
        }
    }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    std::unique_ptr<RoutineState> state;
    if (_spareStates.empty()) {
        state = std::make_unique<RoutineState>();
    } else {
        state = std::move(_spareStates.back());
        _spareStates.pop_back();
        *state = RoutineState{};
    }
    // Ids start at 1 and are not reused, so an old handle cannot match a recycled record.
    state->id = ++_lastId;
    state->handle = routine.Release();
    state->scheduler = this;
    state->owner = &owner;
    // Must be set before Run, because the body's first wait looks up its record here.
    state->handle.promise().state = state.get();
    RoutineState& started = *state;
    _routines.push_back(std::move(state));
    // Keeps a nested Start or Stop from compacting this record away while Run still uses it.
    ++_passDepth;
    Run(started);
    --_passDepth;
    const RoutineHandle handle{started.id};
    Compact();
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& state : _routines) {
        if (state->id == handle.id && state->handle) {
            // A frame that is executing cannot be destroyed; the flag lets Run finish it when
            // control comes back.
            if (state->running) {
                state->stopped = true;
            } else {
                Finish(*state);
            }
            break;
        }
    }
    Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& state : _routines) {
        if (state->owner == &owner && state->handle) {
            if (state->running) {
                state->stopped = true;
                state->ownerName = owner.Describe();
                state->owner = nullptr;  // the owner may be going away; nothing may log through it
            } else {
                Finish(*state);
            }
        }
    }
    Compact();
}

void RoutineScheduler::Suspend(RoutineState& state, WaitKind kind, double seconds) {
    state.wait = kind;
    // IsDue needs a strictly larger count, so even a zero-second wait begun in frame 10 resumes in
    // frame 11 at the earliest.
    state.requestedAt = kind == WaitKind::NextPhysicsStep ? _time.physicsStepCount : _time.frameCount;
    // A wait due at 2.0 but resumed at 2.01 makes a following 0.5 s wait end at 2.5, not 2.51.
    const double gameFrom = state.resumedAt >= 0 ? state.resumedAt : _time.gameTime;
    state.wakeTime = kind == WaitKind::GameSeconds   ? gameFrom + seconds
                     : kind == WaitKind::RealSeconds ? _time.realTime + seconds
                                                     : 0.0;
}

bool RoutineScheduler::IsDue(const RoutineState& state, WaitKind kind) const {
    if (!state.handle || state.stopped || state.running || state.wait != kind) {
        return false;
    }
    switch (kind) {
        case WaitKind::NextPhysicsStep:
            return _time.physicsStepCount > state.requestedAt;
        case WaitKind::EndOfFrame:
            // No count is compared, so the next EndOfFrame pass resumes it, even within the same
            // frame.
            return true;
        case WaitKind::NextFrame:
            return _time.frameCount > state.requestedAt;
        case WaitKind::GameSeconds:
            return _time.frameCount > state.requestedAt && _time.gameTime + TimeEpsilon >= state.wakeTime;
        case WaitKind::RealSeconds:
            return _time.frameCount > state.requestedAt && _time.realTime + TimeEpsilon >= state.wakeTime;
    }
    return false;
}

void RoutineScheduler::Resume(WaitKind kind) {
    // Frame routines of every kind resume together, in the order they were started.
    const bool framePass =
        kind == WaitKind::NextFrame || kind == WaitKind::GameSeconds || kind == WaitKind::RealSeconds;
    auto matches = [&](const RoutineState& s) {
        return framePass ? IsDue(s, WaitKind::NextFrame) || IsDue(s, WaitKind::GameSeconds) ||
                               IsDue(s, WaitKind::RealSeconds)
                         : IsDue(s, kind);
    };
    // One list per nesting depth, kept between passes; a deque keeps outer passes' lists in place.
    if (_dueLists.size() <= static_cast<std::size_t>(_passDepth)) {
        _dueLists.emplace_back().reserve(ReservedStates);
    }
    std::vector<RoutineState*>& due = _dueLists[static_cast<std::size_t>(_passDepth)];
    due.clear();
    // Collected up front because running routines can start others and grow _routines; those
    // newcomers are not part of this pass.
    for (auto& state : _routines) {
        if (matches(*state)) {
            due.push_back(state.get());
        }
    }
    ++_passDepth;
    for (RoutineState* state : due) {
        // Tested again, since a routine run earlier in this pass may have stopped this one.
        if (matches(*state)) {
            Run(*state);
        }
    }
    --_passDepth;
    Compact();
}

void RoutineScheduler::Run(RoutineState& state) {
    state.running = true;
    // Read before resuming, as the next wait overwrites both fields. TimeEpsilon can admit a wait
    // slightly early; the minimum then keeps the base from lying ahead of the clock.
    state.resumedAt = state.wait == WaitKind::GameSeconds ? std::min(state.wakeTime, _time.gameTime) : -1;
    state.handle.resume();
    state.resumedAt = -1;
    state.running = false;
    if (state.handle.done() || state.stopped) {
        Finish(state);
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    Routine::Handle handle = state.handle;
    // Cleared before the destroy below, so a Stop called from a destructor in the frame finds the
    // routine already ended.
    state.handle = {};
    // The exception lives in the promise, so it is logged before the frame goes.
    if (handle.done() && handle.promise().exception) {
        detail::Lifecycle::LogException(state.owner != nullptr ? state.owner->Describe() : state.ownerName,
                                        "routine", handle.promise().exception);
    }
    handle.destroy();
}

void RoutineScheduler::Compact() {
    if (_passDepth != 0) {
        return;
    }
    // Ended routines' states are kept for the next starts.
    for (auto& state : _routines) {
        if (!state->handle && _spareStates.size() < MaxSpareStates) {
            _spareStates.push_back(std::move(state));
        }
    }
    // Removes the moved-out entries and frees ended records beyond the spare limit; survivors keep
    // their start order.
    std::erase_if(_routines, [](const auto& state) { return state == nullptr || !state->handle; });
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(
        _routines.begin(), _routines.end(), [](const auto& s) { return static_cast<bool>(s->handle); }));
}

}  // namespace engine
