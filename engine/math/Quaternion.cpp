#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

namespace {

/// Double-precision scratch vector, for the few places where float cancellation hurts.
struct Vec3d {
    double x;
    double y;
    double z;
};

double DotD(Vec3d a, Vec3d b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3d CrossD(Vec3d a, Vec3d b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// Unit copy of v; v must not be zero.
Vec3d Unit(Vector3 v) {
    const Vec3d d{v.x, v.y, v.z};
    const double length = std::sqrt(DotD(d, d));
    return {d.x / length, d.y / length, d.z / length};
}

/// Some unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(Vector3 v) {
    const Vector3 perpendicular = Vector3::Cross(v, Vector3::Right());
    if (perpendicular.SqrMagnitude() > 1e-6f) {
        return perpendicular.Normalized();
    }
    return Vector3::Cross(v, Vector3::Up()).Normalized();
}

/// Wraps radians to degrees in [0, 360).
float WrapDegrees(double radians) {
    double degrees = std::fmod(radians * 180.0 / 3.14159265358979323846, 360.0);
    if (degrees < 0) {
        degrees += 360.0;
    }
    const auto result = static_cast<float>(degrees);
    // A value just below 360 can round up to it in float.
    return result >= 360.0f ? 0.0f : result;
}

/// Quaternion of the rotation matrix with the given columns (images of Right, Up and Forward).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    // Divide by the largest of 4w^2, 4x^2, 4y^2, 4z^2 to stay well conditioned.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return Quaternion((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s).Normalized();
    }
    if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        return Quaternion(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s).Normalized();
    }
    if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        return Quaternion((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s).Normalized();
    }
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    return Quaternion((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s).Normalized();
}

// sin and cos of a half angle. Most animated Euler channels are zero, and sin(+-0) is +-0 and
// cos(+-0) is 1 exactly, so those need no call.
float HalfSin(float half) {
    return half == 0.0f ? half : std::sin(half);
}

float HalfCos(float half) {
    return half == 0.0f ? 1.0f : std::cos(half);
}

constexpr Quaternion Conjugate(Quaternion q) {
    return {-q.x, -q.y, -q.z, q.w};
}

constexpr Quaternion Negated(Quaternion q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

}  // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    const float hx = xDegrees * Mathf::Deg2Rad * 0.5f;
    const float hy = yDegrees * Mathf::Deg2Rad * 0.5f;
    const float hz = zDegrees * Mathf::Deg2Rad * 0.5f;
    const Quaternion qx(HalfSin(hx), 0, 0, HalfCos(hx));
    const Quaternion qy(0, HalfSin(hy), 0, HalfCos(hy));
    const Quaternion qz(0, 0, HalfSin(hz), HalfCos(hz));
    return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
    // Work in double from the rotation matrix R = Ry * Rx * Rz.
    double qx = x, qy = y, qz = z, qw = w;
    const double length = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return Vector3::Zero();
    }
    qx /= length;
    qy /= length;
    qz /= length;
    qw /= length;
    const double r00 = 1 - 2 * (qy * qy + qz * qz), r01 = 2 * (qx * qy - qw * qz);
    const double r10 = 2 * (qx * qy + qw * qz), r11 = 1 - 2 * (qx * qx + qz * qz),
                 r12 = 2 * (qy * qz - qw * qx);
    const double r20 = 2 * (qx * qz - qw * qy), r21 = 2 * (qy * qz + qw * qx);

    // R12 = -sin(x) and (R10, R11) = cos(x) * (sin(z), cos(z)).
    const double cosX = std::hypot(r10, r11);
    const double ex = std::atan2(-r12, cosX);
    const double ez = cosX > 1e-6 ? std::atan2(r10, r11) : 0.0;
    // Solve y from R * Rz^T = Ry * Rx, whose first column is (cos y, 0, -sin y). That column is well
    // conditioned even near gimbal lock, where z alone is noise, so y absorbs any error in z.
    const double cz = std::cos(ez), sz = std::sin(ez);
    const double ey = std::atan2(-(r20 * cz - r21 * sz), r00 * cz - r01 * sz);
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quaternion Quaternion::AngleAxis(float angleDegrees, Vector3 axis) {
    const Vector3 unit = axis.Normalized();
    if (unit.SqrMagnitude() == 0.0f) {
        return Identity();
    }
    const float half = angleDegrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    const Quaternion q = Normalized();
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-9f) {
        angleDegrees = 0.0f;
        axis = Vector3::Right();
        return;
    }
    angleDegrees = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
    axis = Vector3(q.x / s, q.y / s, q.z / s);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) {
        return Identity();
    }
    const Vector3 right = Vector3::Cross(up.Normalized(), f).Normalized();
    if (right.SqrMagnitude() == 0.0f) {
        return FromToRotation(Vector3::Forward(), f);
    }
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    if (from.Magnitude() <= Vector3::NormalizeEpsilon || to.Magnitude() <= Vector3::NormalizeEpsilon) {
        return Identity();
    }
    // The half-way quaternion (from x to, 1 + from . to), in double so near-opposite inputs keep their axis.
    const Vec3d f = Unit(from);
    const Vec3d t = Unit(to);
    const Vec3d c = CrossD(f, t);
    const double qw = 1.0 + DotD(f, t);
    const double length = std::sqrt(DotD(c, c) + qw * qw);
    if (length < 1e-6) {
        const Vector3 axis = AnyPerpendicular(
            Vector3(static_cast<float>(f.x), static_cast<float>(f.y), static_cast<float>(f.z)));
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    return {static_cast<float>(c.x / length), static_cast<float>(c.y / length),
            static_cast<float>(c.z / length), static_cast<float>(qw / length)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float dot = Dot(a, b);
    if (dot < 0.0f) {
        b = Negated(b);
        dot = -dot;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Near-equal rotations: sin(theta) is too small to divide by, and lerp is exact enough.
    if (dot < 0.9995f) {
        const float theta = std::acos(std::min(dot, 1.0f));
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize({wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0.0f) {
        b = Negated(b);
    }
    return Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || maxDegreesDelta >= angle) {
        return to;
    }
    // Turning away stops at the rotation farthest from `to`.
    const float t = std::max(maxDegreesDelta / angle, (angle - 180.0f) / angle);
    return SlerpUnclamped(from, to, t);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // Angle of the relative rotation; atan2 stays precise for tiny angles where acos of the dot does not.
    const Quaternion d = Conjugate(a) * b;
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(s, std::abs(d.w)) * Mathf::Rad2Deg;
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
