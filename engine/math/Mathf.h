#pragma once

#include <cmath>
#include <limits>

/// Scalar helpers used across the engine. Angles are in degrees unless a name says otherwise.
namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
/// Multiply degrees by this to get radians.
inline constexpr float Deg2Rad = PI / 180.0f;
/// Multiply radians by this to get degrees.
inline constexpr float Rad2Deg = 180.0f / PI;
/// Smallest positive float (a denormal); the floor used by Approximately.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

constexpr float Clamp(float value, float lo, float hi) {
    if (value < lo) {
        return lo;
    }
    return value > hi ? hi : value;
}

constexpr int Clamp(int value, int lo, int hi) {
    if (value < lo) {
        return lo;
    }
    return value > hi ? hi : value;
}

constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

/// Interpolates from a to b with t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

/// Interpolates or extrapolates from a to b; t is not clamped.
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

/// 1 for f >= 0 (including +0 and -0), else -1.
constexpr float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

/// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);

/// Steps current towards target by at most maxDelta, never past it. A negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta);

/// Shortest signed difference from current to target in degrees, in (-180, 180].
float DeltaAngle(float current, float target);

/// MoveTowards for angles in degrees, taking the short way round. Once within maxDelta it returns target
/// as given (not wrapped).
float MoveTowardsAngle(float current, float target, float maxDelta);

/// Lerp for angles in degrees, taking the short way round; t clamped to [0, 1].
float LerpAngle(float a, float b, float t);

/// Wraps t into [0, length). Returns 0 when length <= 0 or t is not finite.
float Repeat(float t, float length);

/// Bounces t between 0 and length. Returns 0 when length <= 0.
float PingPong(float t, float length);

/// True when a and b differ by less than a millionth of the larger magnitude (or a few denormal steps).
bool Approximately(float a, float b);

/// Critically damped spring towards target that never overshoots it.
/// smoothTime is roughly the seconds to reach the target (floored at 1e-4); deltaTime is the frame's
/// seconds; maxSpeed caps the speed in units per second. A deltaTime <= 0 leaves everything unchanged.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);

/// SmoothDamp for angles in degrees, taking the short way round. The result is not wrapped.
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                      float maxSpeed = Infinity);

}  // namespace engine::Mathf
