#include "engine/platform/UtcClock.h"

namespace engine {

UtcTime UtcClock::Now() {
    return Engine::Current().GetService<UtcClockService>().Now();
}

std::int64_t UtcClock::UnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(Now().time_since_epoch()).count();
}

void UtcClock::SetSource(UtcClockService::Source source) {
    Engine::Current().GetService<UtcClockService>().SetSource(std::move(source));
}

UtcClockService::Source UtcClock::FollowingRealTime(UtcTime start) {
    Engine* engine = &Engine::Current();
    return [engine, start] {
        // Whole microseconds: frame lengths summed in floating point land a hair off round values.
        const auto elapsed = std::chrono::duration<double, std::micro>(engine->GetTime().realTime * 1e6);
        return start + std::chrono::round<std::chrono::microseconds>(elapsed);
    };
}

}  // namespace engine
