/*
 * Computes the 2D vector operations that need branches, square roots or trigonometry. Results are
 * returned as new values, so inputs stay unchanged; the mutable index operator is the exception,
 * returning a reference into the vector itself. Lengths up to NormalizeEpsilon count as having no
 * direction, which keeps normalising and angles from working on rounding noise.
 */
#include "engine/math/Vector2.h"

#include <algorithm>
#include <ostream>

#include "engine/core/Errors.h"
#include "engine/math/Mathf.h"

namespace engine {

float& Vector2::operator[](int index) {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        default:
            throw ArgumentOutOfRangeError("index");
    }
}

float Vector2::operator[](int index) const {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        default:
            throw ArgumentOutOfRangeError("index");
    }
}

Vector2 Vector2::Normalized() const {
    const float magnitude = Magnitude();
    // A NaN magnitude also fails this comparison, so such a vector normalises to zero.
    if (magnitude > NormalizeEpsilon) {
        return *this / magnitude;
    }
    return Zero();
}

float Vector2::Distance(Vector2 a, Vector2 b) {
    return (a - b).Magnitude();
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    return std::abs(SignedAngle(from, to));
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    // Longer inputs need no normalising, since both lengths scale Cross and Dot alike. From (1, 0)
    // to (0, 1) they are 1 and 0, giving 90; swapped, -90.
    if (from.Magnitude() <= NormalizeEpsilon || to.Magnitude() <= NormalizeEpsilon) {
        return 0.0f;
    }
    // atan2 keeps full precision near 0 and 180 degrees, unlike acos of the dot product.
    return std::atan2(Cross(from, to), Dot(from, to)) * Mathf::Rad2Deg;
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 toTarget = target - current;
    const float distance = toTarget.Magnitude();
    if (distance <= maxDistanceDelta || distance == 0.0f) {
        return target;
    }
    return current + toTarget / distance * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    // Must precede the squaring: -2 would otherwise pass as a limit of 2 and flip the vector.
    maxLength = std::max(0.0f, maxLength);
    if (v.SqrMagnitude() > maxLength * maxLength) {
        return v * (maxLength / v.Magnitude());
    }
    return v;
}

Vector2 Vector2::Min(Vector2 a, Vector2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y)};
}

Vector2 Vector2::Max(Vector2 a, Vector2 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::ostream& operator<<(std::ostream& os, const Vector2& v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

}  // namespace engine
