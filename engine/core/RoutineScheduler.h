#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;
class TimeState;

/// Bookkeeping of one started routine.
struct RoutineState {
    std::uint64_t id = 0;
    Routine::Handle handle;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    /// The owner's "path/Type", kept when the owner is cut off while the routine runs.
    std::string ownerName;
    WaitKind wait = WaitKind::NextFrame;
    double wakeTime = 0;            ///< game or real seconds, for timed waits
    std::uint64_t requestedAt = 0;  ///< frame or physics step number when the wait began
    /// While the routine runs on from a timed game-time wait: the time that wait was due. A wait
    /// begun then counts from it, so that timers in a row keep their rhythm at any frame rate
    /// instead of each losing the part of a frame by which it was late.
    double resumedAt = -1;
    bool running = false;
    bool stopped = false;
};

/// Runs the routines of one engine: starts them, resumes each kind of wait in its frame phase,
/// and stops them with their owners. Main thread only.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs the body up to its first wait and keeps it if it did not finish.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    /// Resumes every routine whose wait of `kind` is over (in start order).
    void Resume(WaitKind kind);
    void Suspend(RoutineState& state, WaitKind kind, double seconds);
    std::size_t Count() const;

private:
    bool IsDue(const RoutineState& state, WaitKind kind) const;
    void Run(RoutineState& state);
    void Finish(RoutineState& state);
    void Compact();

    const TimeState& _time;
    std::vector<std::unique_ptr<RoutineState>> _routines;
    std::uint64_t _lastId = 0;
    int _passDepth = 0;
    std::deque<std::vector<RoutineState*>> _dueLists;  // Resume's, one per depth
    static constexpr std::size_t MaxSpareStates = 256;
    static constexpr std::size_t ReservedStates = 32;
    std::vector<std::unique_ptr<RoutineState>> _spareStates;  // of ended routines, for reuse
};

}  // namespace engine
