/*
 * Converts points between world, screen pixels and viewport fractions, and registers live cameras
 * with the render service, where the main camera is looked up. Screen size is read from that
 * service on every call, so results follow a resize without any cached state.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/assets/SceneManager.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderService.h"

namespace engine {

namespace {
RenderService& Renderer() {
    return Engine::Current().GetService<RenderService>();
}
}  // namespace

Camera* Camera::Main() {
    const auto& cameras = Renderer().Cameras();
    // A level brings its own camera: one in the active scene wins over the shared ones.
    const Scene* active = Engine::Current().Scenes().ActiveScene();
    for (Camera* camera : cameras) {
        if (camera->GetGameObject().GetScene() == active) {
            return camera;
        }
    }
    return cameras.empty() ? nullptr : cameras.front();
}

int Camera::PixelWidth() const {
    return Renderer().ScreenWidth();
}

int Camera::PixelHeight() const {
    return Renderer().ScreenHeight();
}

float Camera::Aspect() const {
    // Both sizes are cast before dividing, as integer division would turn 1920 / 1080 into 1
    // instead of about 1.78.
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Matrix4x4 Camera::ViewMatrix() const {
    return Matrix4x4::View(GetTransform().Position(), GetTransform().Rotation());
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return Matrix4x4::Perspective(_fieldOfView, Aspect(), _nearClip, _farClip);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    float w = 1;
    const Vector3 clip = (ProjectionMatrix() * ViewMatrix()).MultiplyPoint(world, w);
    // A point level with the camera has w near 0, so it stays undivided rather than becoming
    // infinite. Points behind have a negative w, and the divide mirrors their x and y; callers
    // should check z first.
    const Vector3 ndc = std::abs(w) > 1e-12f ? clip / w : clip;
    // w is the distance along the view axis (the projection's last row is -z_view).
    return {(ndc.x * 0.5f + 0.5f) * PixelWidth(), (ndc.y * 0.5f + 0.5f) * PixelHeight(), w};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    return {screen.x / PixelWidth(), screen.y / PixelHeight(), screen.z};
}

Vector2 Camera::ScreenToViewportPoint(Vector2 screen) const {
    return {screen.x / PixelWidth(), screen.y / PixelHeight()};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * PixelWidth(), viewport.y * PixelHeight(), viewport.z};
}

// Undoes the projection with the field of view instead of a matrix inverse. At 60 degrees and a
// depth of 10, the top edge (viewport y of 1) lies 0.577 * 10 = 5.77 above the view axis.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 viewport = ScreenToViewportPoint(screen);
    const float tanHalf = std::tan(_fieldOfView * Mathf::Deg2Rad * 0.5f);
    const float y = (viewport.y * 2 - 1) * tanHalf * screen.z;
    const float x = (viewport.x * 2 - 1) * tanHalf * Aspect() * screen.z;
    return GetTransform().TransformPoint(Vector3{x, y, screen.z});
}

void Camera::OnEnable() {
    Renderer().Add(*this);
}

void Camera::OnDisable() {
    Renderer().Remove(*this);
}

void Camera::Reflect(TypeBuilder<Camera>& type) {
    type.Field("_fieldOfView", &Camera::_fieldOfView)
        .Field("_nearClip", &Camera::_nearClip)
        .Field("_farClip", &Camera::_farClip);
}

}  // namespace engine
