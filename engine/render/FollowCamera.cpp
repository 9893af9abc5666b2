#include "engine/render/FollowCamera.h"

#include <cmath>

#include "engine/render/RenderService.h"

namespace engine {

void FollowCamera::Track(float deltaTime) {
    Transform& self = GetTransform();
    if (Transform* follow = _follow.Get()) {
        const Vector3 desired = follow->Position() + _offset;
        // Exponential approach: the same path whatever the frame rate.
        const float t = _damping <= 0 ? 1.0f : 1.0f - std::exp(-deltaTime / _damping);
        self.SetPosition(Vector3::LerpUnclamped(self.Position(), desired, t));
    }
    if (Transform* target = _lookAt.Get()) {
        if ((target->Position() - self.Position()).SqrMagnitude() > 1e-8f) {
            self.LookAt(target->Position());
        }
    }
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
        .Field("_damping", &FollowCamera::_damping);
}

}  // namespace engine
