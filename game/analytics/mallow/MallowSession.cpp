/*
 * Stamps a session's start and end in UTC and formats them into a request path.
 */
#include "game/analytics/mallow/MallowSession.h"

#include "game/analytics/mallow/DateTimeHelpers.h"

namespace Mallow::Events {

void MallowSession::Start() {
    _startTime = engine::UtcClock::Now();
}

void MallowSession::Update() {
    _currentEndTime = engine::UtcClock::Now();
}

std::string MallowSession::GenerateEventPath(const std::string& apiRoot) const {
    // The cast drops fractions, so 12.9 seconds is sent as 12. SessionLength is virtual, which
    // lets ZeroMallowSession send 0.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(SessionLength()).count();
    return apiRoot + "/" + std::to_string(Helpers::DateTimeHelpers::UnixTimestamp()) + "/" +
           std::to_string(seconds) + "/" + _level;
}

}  // namespace Mallow::Events
