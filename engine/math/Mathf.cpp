/*
 * Scalar helpers for interpolation, wrapping and smoothing. The angle functions rest on Repeat:
 * DeltaAngle uses it to find the short way round, and the others add that difference to the
 * starting angle and work on plain numbers, so their results may leave [0, 360).
 */
#include "engine/math/Mathf.h"

#include <algorithm>

namespace engine::Mathf {

float InverseLerp(float a, float b, float value) {
    if (a == b) {
        return 0.0f;
    }
    // Works for a descending range too: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

float DeltaAngle(float current, float target) {
    // From 10 to 350 this is 340, which folds to -20; from 350 to 10 it is already 20. Exactly 180
    // stays positive.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // A negative maxDelta cannot meet both conditions, so it falls through and moves away.
    if (-maxDelta < delta && delta < maxDelta) {
        return target;
    }
    return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Repeat(float t, float length) {
    if (!(length > 0.0f) || !std::isfinite(t)) {
        return 0.0f;
    }
    // Floor rounds downwards, so negatives wrap up: Repeat(-30, 360) is -30 + 360 = 330.
    const float wrapped = Clamp(t - std::floor(t / length) * length, 0.0f, length);
    // A tiny negative t rounds up to exactly length; fold it back so the range stays half-open.
    return wrapped >= length ? 0.0f : wrapped;
}

float PingPong(float t, float length) {
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    // A triangle wave of period 2 * length: PingPong(5, 3) is 3 - |5 - 3| = 1.
    return length - std::abs(Repeat(t, length * 2.0f) - length);
}

bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), Epsilon * 8.0f);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    if (!(deltaTime > 0.0f)) {
        return current;
    }
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Pade-style approximation of exp(-x), accurate enough for any frame length.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTarget = target;
    // Limits speed by limiting the distance the spring sees: maxSpeed 10 with smoothTime 0.5
    // allows 5 units. Infinity leaves it unlimited.
    const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    // Closed-form step of a critically damped spring. temp must use the incoming velocity, so it
    // is computed before currentVelocity is overwritten.
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // Land exactly on the target instead of passing it. Reaching it exactly counts too, or the leftover
    // velocity would carry the next frame past it.
    const float toTarget = originalTarget - current;
    // Stays true when current already equals the target, so any incoming velocity is dropped
    // there.
    bool reached = true;
    if (toTarget > 0.0f) {
        reached = output >= originalTarget;
    } else if (toTarget < 0.0f) {
        reached = output <= originalTarget;
    }
    if (reached) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace engine::Mathf
