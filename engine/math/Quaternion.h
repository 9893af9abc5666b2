#pragma once

#include <cmath>
#include <iosfwd>

#include "engine/math/Vector3.h"

namespace engine {

/// A rotation as a unit quaternion. q and -q are the same rotation. Angles are in degrees.
/// Positive angles turn by the right-hand rule in the engine's axes: AngleAxis(90, Up) * Forward == Right,
/// Euler(90, 0, 0) * Forward == Down.
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    /// Rotation by Euler angles in degrees, applied about Z first, then X, then Y (q = qy * qx * qz).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(Vector3 eulerDegrees) {
        return Euler(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z);
    }
    /// Euler angles in the convention of Euler(), each in [0, 360). x is kept within 90 degrees of 0; at
    /// x = +-90 (gimbal lock) z is 0 and y carries the whole turn about the vertical.
    Vector3 EulerAngles() const;

    /// Rotation of angleDegrees about axis (any length). Identity when the axis has no direction.
    static Quaternion AngleAxis(float angleDegrees, Vector3 axis);
    /// Angle in degrees in [0, 360] and unit axis of this rotation; angle 0 and axis Right for identity.
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;

    /// Rotation whose Forward is `forward` and whose Up lies as close to `up` as possible.
    /// Identity when forward is zero; when up is zero or parallel to forward, the shortest turn from Forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    /// Shortest rotation taking the direction of `from` to that of `to`; a half turn about some
    /// perpendicular axis for opposite vectors; identity when either has no direction.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    /// Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    /// Spherical interpolation along the shorter arc; t may leave [0, 1] to extrapolate.
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    /// Normalised linear interpolation along the shorter arc, t clamped to [0, 1]. Cheaper than Slerp.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    /// Turns from towards to by at most maxDegreesDelta, never past it. Negative deltas turn away.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    /// Angle in degrees, [0, 180], of the rotation taking a to b.
    static float Angle(Quaternion a, Quaternion b);

    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// The opposite rotation. Identity for the zero quaternion.
    static Quaternion Inverse(Quaternion q) {
        const float sqrMagnitude = Dot(q, q);
        if (sqrMagnitude == 1.0f) {
            return {-q.x, -q.y, -q.z, q.w};  // what dividing by 1 gives, without the divisions
        }
        if (!(sqrMagnitude > 0.0f) || !std::isfinite(sqrMagnitude)) {
            return Identity();
        }
        return {-q.x / sqrMagnitude, -q.y / sqrMagnitude, -q.z / sqrMagnitude, q.w / sqrMagnitude};
    }
    /// The opposite rotation of this one; see Inverse(Quaternion).
    Quaternion Inverse() const { return Inverse(*this); }
    /// Unit-length copy of q; identity when q is zero or not finite. Inline: every transform
    /// write normalises its rotation.
    static Quaternion Normalize(Quaternion q) {
        const float sqrMagnitude = Dot(q, q);
        if (sqrMagnitude == 1.0f) {
            return q;  // already unit to the bit: the square root and divisions would give q
        }
        const float magnitude = std::sqrt(sqrMagnitude);
        if (!(magnitude > 1e-6f) || !std::isfinite(magnitude)) {
            return Identity();
        }
        return {q.x / magnitude, q.y / magnitude, q.z / magnitude, q.w / magnitude};
    }
    Quaternion Normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
};

/// Composition: (a * b) * v == a * (b * v), i.e. b is applied first.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

/// Rotates v by the unit quaternion q.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

/// Approximate: the same rotation when |Dot(a, b)| > 0.999999, so q == -q.
constexpr bool operator==(Quaternion a, Quaternion b) {
    const float dot = Quaternion::Dot(a, b);
    return (dot < 0 ? -dot : dot) > 0.999999f;
}
constexpr bool operator!=(Quaternion a, Quaternion b) {
    return !(a == b);
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q);

}  // namespace engine
