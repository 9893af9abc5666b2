#include "engine/render/FollowCamera.h"

#include <cmath>

#include "engine/render/RenderService.h"

namespace engine {

void FollowCamera::Shake(float amplitude, double seconds) {
    const double now = Engine::Current().GetTime().unscaledTime;
    const double left = _shakeSeconds - (now - _shakeStart);
    const float current = left > 0 ? _shakeAmplitude * static_cast<float>(left / _shakeSeconds) : 0.0f;
    if (amplitude <= current || seconds <= 0) {
        return;
    }
    _shakeAmplitude = amplitude;
    _shakeStart = now;
    _shakeSeconds = seconds;
}

void FollowCamera::Track(float deltaTime) {
    Transform& self = GetTransform();
    // The shake sits on top of the follow: it is taken off before the follow step and put back
    // after, so it never drifts the camera.
    self.SetPosition(self.Position() - _shakeOffset);
    _shakeOffset = Vector3();
    const double since = Engine::Current().GetTime().unscaledTime - _shakeStart;
    if (since < _shakeSeconds) {
        // Two unrelated wobbles per axis: a shake, not a swing; the same every time.
        const auto t = static_cast<float>(since);
        const float fade = _shakeAmplitude * (1 - t / static_cast<float>(_shakeSeconds));
        _shakeOffset = Vector3{std::sin(t * 71.0f) + 0.5f * std::sin(t * 113.0f),
                               std::sin(t * 83.0f + 1.3f) + 0.5f * std::sin(t * 127.0f), 0} *
                       (fade / 1.5f);
    }
    if (Transform* follow = _follow.Get()) {
        const Vector3 desired = follow->Position() + _offset;
        // Exponential approach: the same path whatever the frame rate.
        const float t = _damping <= 0 ? 1.0f : 1.0f - std::exp(-deltaTime / _damping);
        Vector3 position = Vector3::LerpUnclamped(self.Position(), desired, t);
        const Vector3 lag = desired - position;
        if (_maxLag > 0 && lag.SqrMagnitude() > _maxLag * _maxLag) {
            position = desired - lag.Normalized() * _maxLag;
        }
        self.SetPosition(position);
    }
    if (Transform* target = _lookAt.Get()) {
        if ((target->Position() - self.Position()).SqrMagnitude() > 1e-8f) {
            self.LookAt(target->Position());
        }
    }
    self.SetPosition(self.Position() + _shakeOffset);
}

void FollowCamera::OnEnable() {
    Engine::Current().GetService<RenderService>().Add(*this);
}

void FollowCamera::OnDisable() {
    Engine::Current().GetService<RenderService>().Remove(*this);
}

void FollowCamera::Reflect(TypeBuilder<FollowCamera>& type) {
    type.Field("_follow", &FollowCamera::_follow)
        .Required()
        .Field("_lookAt", &FollowCamera::_lookAt)
        .Field("_offset", &FollowCamera::_offset)
        .Field("_damping", &FollowCamera::_damping)
        .Field("_maxLag", &FollowCamera::_maxLag);
}

}  // namespace engine
