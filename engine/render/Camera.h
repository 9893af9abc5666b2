#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Matrix4x4.h"

namespace engine {

/// A perspective camera covering the whole screen. Screen points are pixels with the origin at the
/// bottom left; viewport points run from 0 to 1 across the screen.
class Camera : public Component {
public:
    /// The first live camera of the active scene; without one, the first live camera of any scene
    /// (in the order they came alive); null when there is none.
    static Camera* Main();

    /// Vertical field of view in degrees. [Limit: 1..179]
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClip() const { return _nearClip; }
    float FarClip() const { return _farClip; }
    /// Screen width divided by height.
    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    /// A world point in pixels; z is its distance in metres in front of the camera (negative behind).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector2 ScreenToViewportPoint(Vector2 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    /// The world point at `screen` (pixels) and `screen.z` metres in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Camera>& type);

private:
    float _fieldOfView = 60;
    float _nearClip = 0.3f;
    float _farClip = 500;
};

}  // namespace engine
