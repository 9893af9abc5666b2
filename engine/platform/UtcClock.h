#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/core/Engine.h"

namespace engine {

/// A moment in UTC.
using UtcTime = std::chrono::system_clock::time_point;

/// The UTC clock of one engine: the system clock unless a test put in its own source.
class UtcClockService : public Service {
public:
    using Source = std::function<UtcTime()>;

    explicit UtcClockService(Engine&) {}
    UtcTime Now() const { return _source ? _source() : std::chrono::system_clock::now(); }
    /// Replaces the clock; an empty source goes back to the system clock.
    void SetSource(Source source) { _source = std::move(source); }

private:
    Source _source;
};

/// The current UTC time, on the current engine.
class UtcClock {
public:
    static UtcTime Now();
    /// Whole seconds since 1970-01-01 00:00:00 UTC, fractions dropped.
    static std::int64_t UnixSeconds();
    /// See UtcClockService::SetSource.
    static void SetSource(UtcClockService::Source source);
    /// A source for tests: `start` plus the engine's real time, so that stepping frames moves it.
    static UtcClockService::Source FollowingRealTime(UtcTime start);
};

}  // namespace engine
