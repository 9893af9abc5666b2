#pragma once

#include <cmath>
#include <iosfwd>

namespace engine {

/// A 2D vector or point. Right = +x, up = +y.
struct Vector2 {
    float x = 0;
    float y = 0;

    /// Vectors at or below this magnitude have no direction: Normalized() returns zero.
    static constexpr float NormalizeEpsilon = 1e-5f;

    constexpr Vector2() = default;
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }
    static constexpr Vector2 Up() { return {0, 1}; }
    static constexpr Vector2 Down() { return {0, -1}; }
    static constexpr Vector2 Left() { return {-1, 0}; }
    static constexpr Vector2 Right() { return {1, 0}; }

    /// Component 0 (x) or 1 (y). Throws ArgumentOutOfRangeError for any other index.
    float& operator[](int index);
    /// Component 0 (x) or 1 (y). Throws ArgumentOutOfRangeError for any other index.
    float operator[](int index) const;

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    /// Unit vector in the same direction, or zero when Magnitude() <= NormalizeEpsilon.
    Vector2 Normalized() const;
    /// Normalises in place; becomes zero when Magnitude() <= NormalizeEpsilon.
    void Normalize() { *this = Normalized(); }
    static Vector2 Normalize(Vector2 v) { return v.Normalized(); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    /// z of the 3D cross product: positive when b lies counter-clockwise of a.
    static constexpr float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
    static float Distance(Vector2 a, Vector2 b);
    /// Unsigned angle in degrees, [0, 180]; 0 when either vector is at or below NormalizeEpsilon.
    static float Angle(Vector2 from, Vector2 to);
    /// Angle in degrees from `from` to `to`, positive counter-clockwise, in (-180, 180].
    static float SignedAngle(Vector2 from, Vector2 to);
    /// t clamped to [0, 1].
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
    /// Steps towards target by at most maxDistanceDelta, never past it.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    /// Shortens v to maxLength if longer; a negative maxLength counts as 0.
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    /// Componentwise product.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Min(Vector2 a, Vector2 b);
    static Vector2 Max(Vector2 a, Vector2 b);
    /// v rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    /// Mirrors inDirection off the surface with the given unit normal.
    static constexpr Vector2 Reflect(Vector2 inDirection, Vector2 normal);

    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 v) {
    return {-v.x, -v.y};
}
constexpr Vector2 operator*(Vector2 v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, Vector2 v) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator/(Vector2 v, float s) {
    return {v.x / s, v.y / s};
}

/// Approximate: equal when the squared distance between them is below 1e-10.
constexpr bool operator==(Vector2 a, Vector2 b) {
    return (a - b).SqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector2 a, Vector2 b) {
    return !(a == b);
}

constexpr Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
constexpr Vector2 Vector2::Reflect(Vector2 inDirection, Vector2 normal) {
    return inDirection - 2.0f * Dot(normal, inDirection) * normal;
}

std::ostream& operator<<(std::ostream& os, const Vector2& v);

}  // namespace engine
