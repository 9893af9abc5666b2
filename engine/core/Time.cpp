/*
 * Forwards each call to the clocks of the engine that is current at that moment and keeps no state
 * of its own; the setters check the range before they write.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"

namespace engine {

namespace {
TimeState& State() {
    return Engine::Current().GetTime();
}
}  // namespace

double Time::GameTime() {
    return State().gameTime;
}
double Time::UnscaledTime() {
    return State().unscaledTime;
}
double Time::RealtimeSinceStartup() {
    return State().realTime;
}
float Time::DeltaTime() {
    return State().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return State().fixedDeltaTime;
}
float Time::TimeScale() {
    return State().timeScale;
}
std::uint64_t Time::FrameCount() {
    return State().frameCount;
}
bool Time::InFixedTimeStep() {
    return State().inFixedStep;
}

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated range so that NaN, which fails both comparisons, throws too.
    if (!(seconds >= MinFixedDeltaTime && seconds <= 1.0f)) {
        throw ArgumentOutOfRangeError("seconds");
    }
    State().fixedDeltaTime = seconds;
}

void Time::SetTimeScale(float scale) {
    // Zero is accepted; NaN throws, as above.
    if (!(scale >= 0.0f && scale <= MaxTimeScale)) {
        throw ArgumentOutOfRangeError("scale");
    }
    State().timeScale = scale;
}

}  // namespace engine
