/*
 * Computes a control output from an error and a time step, keeping the running integral and the
 * previous error between calls, so separate controlled values need separate instances.
 */
#include "game/player/PID.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"

namespace Rework {

float PID::Update(float error, float dt) {
    if (dt == 0) {
        throw engine::ArgumentOutOfRangeError("dt");
    }
    const float integral = _integral + error * dt;
    // The previous error starts at 0, so a first error of 2 with dt 0.5 gives a derivative of 4.
    const float derivative = (error - _lastError) / dt;
    _lastError = error;
    _integral = integral;
    return P * error + I * integral + D * derivative;
}

float PID::Error(float setValue, float processValue) {
    return setValue - processValue;
}

float PID::Saturate(float manipulatedValue, float saturation) {
    const float limit = std::fabs(saturation);  // a negative bound would make the range empty
    return std::clamp(manipulatedValue, -limit, limit);
}

}  // namespace Rework
