#pragma once

#include <chrono>
#include <string>

#include "engine/platform/UtcClock.h"
#include "game/analytics/mallow/IMallowEventPathGenerator.h"

namespace Mallow::Events {

/// One play session, sent as "root/timestamp/length/level".
class MallowSession : public Interfaces::IMallowEventPathGenerator {
public:
    explicit MallowSession(std::string level = "0") : _level(std::move(level)) {}

    engine::UtcTime StartTime() const { return _startTime; }
    /// The session's end so far.
    engine::UtcTime CurrentEndTime() const { return _currentEndTime; }
    const std::string& Level() const { return _level; }
    void SetLevel(std::string level) { _level = std::move(level); }
    /// `CurrentEndTime()` minus `StartTime()`.
    virtual std::chrono::system_clock::duration SessionLength() const { return _currentEndTime - _startTime; }

    /// Sets the start to the current UTC time.
    void Start();
    /// Sets the end so far to the current UTC time.
    void Update();

    /// root + "/" + Unix time now + "/" + whole seconds of SessionLength + "/" + Level.
    std::string GenerateEventPath(const std::string& apiRoot) const override;

private:
    engine::UtcTime _startTime{};
    engine::UtcTime _currentEndTime{};
    std::string _level;
};

}  // namespace Mallow::Events
