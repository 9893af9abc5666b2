#pragma once

#include <array>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

/// A 4x4 float matrix, column-major (m[column * 4 + row]) as OpenGL reads it. Acts on column vectors.
struct Matrix4x4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float At(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }

    static Matrix4x4 Identity() { return {}; }
    /// Translation, rotation and scale (applied scale first, translation last).
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    /// World to a right-handed view space looking down -Z, from the engine's eye pose.
    static Matrix4x4 View(Vector3 eye, Quaternion rotation);
    /// OpenGL perspective projection; `fovDegrees` vertical. [Limit: near > 0, far > near]
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip);
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float nearClip,
                                  float farClip);
    Matrix4x4 Inverse() const;

    /// Transforms a point with perspective divide.
    Vector3 MultiplyPoint(Vector3 point) const;
    /// Transforms a point; `w` receives the homogeneous coordinate before the divide.
    Vector3 MultiplyPoint(Vector3 point, float& w) const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);

}  // namespace engine
