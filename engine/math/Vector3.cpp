/*
 * Computes the 3D vector operations that need branches, square roots or trigonometry, from
 * normalising and projection to turning and damped following. Most of them keep no state;
 * SmoothDamp carries its velocity from call to call through a reference the caller must keep.
 * RotateTowards handles direction and length separately and recombines them at the end. Vectors no
 * longer than NormalizeEpsilon have no direction, and each function that needs one has its own
 * fallback.
 */
#include "engine/math/Vector3.h"

#include <algorithm>
#include <ostream>

#include "engine/core/Errors.h"

namespace engine {

float& Vector3::operator[](int index) {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            throw ArgumentOutOfRangeError("index");
    }
}

float Vector3::operator[](int index) const {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            throw ArgumentOutOfRangeError("index");
    }
}

Vector3 Vector3::Normalized() const {
    const float magnitude = Magnitude();
    if (magnitude > NormalizeEpsilon) {
        return *this / magnitude;
    }
    return Zero();
}

float Vector3::Distance(Vector3 a, Vector3 b) {
    return (a - b).Magnitude();
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    if (from.Magnitude() <= NormalizeEpsilon || to.Magnitude() <= NormalizeEpsilon) {
        return 0.0f;
    }
    // atan2 keeps full precision near 0 and 180 degrees, unlike acos of the dot product.
    return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    // Only the sign of the dot product is used, so axis need not be a unit vector. Swapping from
    // and to reverses the cross product and so the sign.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    const float sqrMagnitude = onNormal.SqrMagnitude();
    if (sqrMagnitude <= NormalizeEpsilon * NormalizeEpsilon) {
        return Zero();
    }
    // Dividing by the squared length accounts for onNormal twice, in the dot product and in the
    // direction, without a square root. For v (3, 4, 0) and onNormal (2, 0, 0): 6 / 4 = 1.5,
    // giving (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqrMagnitude);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - Project(v, planeNormal);
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 toTarget = target - current;
    const float distance = toTarget.Magnitude();
    // The zero test guards the division below when maxDistanceDelta is negative; a negative delta
    // otherwise steps away from target.
    if (distance <= maxDistanceDelta || distance == 0.0f) {
        return target;
    }
    return current + toTarget / distance * maxDistanceDelta;
}

namespace {

/// Some unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(Vector3 v) {
    const Vector3 perpendicular = Vector3::Cross(v, Vector3::Right());
    // The product vanishes when v lies along the x axis. Up is then perpendicular to v, so the
    // second cross product cannot vanish as well.
    if (perpendicular.SqrMagnitude() > 1e-6f) {
        return perpendicular.Normalized();
    }
    return Vector3::Cross(v, Vector3::Up()).Normalized();
}

}  // namespace

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float currentMagnitude = current.Magnitude();
    const float targetMagnitude = target.Magnitude();
    if (currentMagnitude <= NormalizeEpsilon || targetMagnitude <= NormalizeEpsilon) {
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    const Vector3 from = current / currentMagnitude;
    const Vector3 to = target / targetMagnitude;
    // A negative maxMagnitudeDelta can take the length below zero, which would reverse the vector;
    // the floor stops it at zero length.
    const float magnitude =
        std::max(0.0f, Mathf::MoveTowards(currentMagnitude, targetMagnitude, maxMagnitudeDelta));

    const Vector3 axis = Cross(from, to);
    const float angle = std::atan2(axis.Magnitude(), Dot(from, to));
    // The lower bound is the turn that ends exactly opposite `to`. With 90 degrees between the
    // vectors, step may run from -90 to 90.
    const float step = std::clamp(maxRadiansDelta, angle - Mathf::PI, angle);
    if (step >= angle) {
        return to * magnitude;
    }
    // Unit vector perpendicular to `from` in the plane of the turn, pointing towards `to`.
    const Vector3 towards =
        axis.SqrMagnitude() > 1e-12f ? Cross(axis.Normalized(), from).Normalized() : AnyPerpendicular(from);
    // `from` and `towards` are perpendicular unit vectors, so this sum has length 1 before
    // scaling. For parallel or opposite inputs the axis is too short to define a plane, and any
    // perpendicular serves.
    return (from * std::cos(step) + towards * std::sin(step)) * magnitude;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    maxLength = std::max(0.0f, maxLength);
    if (v.SqrMagnitude() > maxLength * maxLength) {
        return v * (maxLength / v.Magnitude());
    }
    return v;
}

Vector3 Vector3::Min(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3 Vector3::Max(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    // Written as a negation so that NaN also returns early, leaving currentVelocity untouched.
    if (!(deltaTime > 0.0f)) {
        return current;
    }
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Pade-style approximation of exp(-x), accurate enough for any frame length.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const Vector3 originalTarget = target;
    // Capping the offset caps the speed: the spring then chases a nearer, temporary target. The
    // real one is kept in originalTarget for the arrival test.
    const Vector3 change = ClampMagnitude(current - target, std::max(0.0f, maxSpeed) * smoothTime);
    target = current - change;

    // Must read the old velocity before the next line replaces it. Starting at rest with
    // smoothTime 0.2 and deltaTime 0.1, x is 1 and decay about 0.368, so about 74% of the offset
    // remains.
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;

    // Land exactly on the target instead of passing it. Reaching it exactly counts too, or the leftover
    // velocity would carry the next frame past it.
    if (Dot(originalTarget - current, output - originalTarget) >= 0.0f) {
        output = originalTarget;
        currentVelocity = Zero();
    }
    return output;
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
