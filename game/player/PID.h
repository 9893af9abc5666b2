#pragma once

namespace Rework {

/// A proportional-integral-derivative controller over one value.
class PID {
public:
    float P = 0;
    float I = 0;
    float D = 0;

    /// The control output for `error` after `dt` seconds. [Limit: dt != 0, else ArgumentOutOfRangeError]
    float Update(float error, float dt);
    /// setValue - processValue.
    static float Error(float setValue, float processValue);
    /// `manipulatedValue` clamped to [-saturation, saturation].
    static float Saturate(float manipulatedValue, float saturation);

private:
    float _lastError = 0;
    float _integral = 0;
};

}  // namespace Rework
