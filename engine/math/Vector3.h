#pragma once

#include <cmath>
#include <iosfwd>

#include "engine/math/Mathf.h"

namespace engine {

/// A 3D vector or point. Y up, right = +x, forward = +z.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    /// Vectors at or below this magnitude have no direction: Normalized() returns zero.
    static constexpr float NormalizeEpsilon = 1e-5f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }

    /// Component 0 (x), 1 (y) or 2 (z). Throws ArgumentOutOfRangeError for any other index.
    float& operator[](int index);
    /// Component 0 (x), 1 (y) or 2 (z). Throws ArgumentOutOfRangeError for any other index.
    float operator[](int index) const;

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    /// Unit vector in the same direction, or zero when Magnitude() <= NormalizeEpsilon.
    Vector3 Normalized() const;
    /// Normalises in place; becomes zero when Magnitude() <= NormalizeEpsilon.
    void Normalize() { *this = Normalized(); }
    static Vector3 Normalize(Vector3 v) { return v.Normalized(); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// Cross(Up, Forward) == Right: rotating b's way around a positive angle follows Cross(axis, v).
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b);
    /// Unsigned angle in degrees, [0, 180]; 0 when either vector is at or below NormalizeEpsilon.
    static float Angle(Vector3 from, Vector3 to);
    /// Angle in degrees, signed by which side of the from/to plane axis lies on: positive when the turn
    /// from `from` to `to` is a positive rotation about axis (see Quaternion::AngleAxis).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    /// Component of v along onNormal (which need not be unit); zero when onNormal has no direction.
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    /// v minus its component along planeNormal; v itself when planeNormal has no direction.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    /// t clamped to [0, 1].
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
    /// Steps towards target by at most maxDistanceDelta, never past it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    /// Turns current's direction towards target's by at most maxRadiansDelta and moves its length towards
    /// target's by at most maxMagnitudeDelta, never past either. Negative deltas turn or shrink away, at
    /// most to the opposite direction or zero length.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                                 float maxMagnitudeDelta);
    /// Shortens v to maxLength if longer; a negative maxLength counts as 0.
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    /// Componentwise product.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(Vector3 a, Vector3 b);
    static Vector3 Max(Vector3 a, Vector3 b);
    /// Mirrors inDirection off the surface with the given unit normal.
    static constexpr Vector3 Reflect(Vector3 inDirection, Vector3 normal);
    /// Vector form of Mathf::SmoothDamp: never overshoots; maxSpeed caps the speed (units per second).
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float deltaTime, float maxSpeed = Mathf::Infinity);

    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3 operator*(Vector3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator*(float s, Vector3 v) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator/(Vector3 v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}

/// Approximate: equal when the squared distance between them is below 1e-10.
constexpr bool operator==(Vector3 a, Vector3 b) {
    return (a - b).SqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector3 a, Vector3 b) {
    return !(a == b);
}

constexpr Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
constexpr Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 normal) {
    return inDirection - 2.0f * Dot(normal, inDirection) * normal;
}

std::ostream& operator<<(std::ostream& os, const Vector3& v);

}  // namespace engine
