/*
 * Holds a model at the local pose it had under its parent when Start ran. One of the two update
 * callbacks, chosen by animatePhysics, hands its delta time to FollowParent, which either snaps to
 * that pose or eases toward it. Start must come first, because the pose it records is the goal of
 * each follow step.
 */
#include "engine/puppet/CharacterAnimationBase.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/puppet/CharacterBase.h"

namespace engine {

void CharacterAnimationBase::Start() {
    _initialLocalPosition = GetTransform().LocalPosition();
    _initialLocalRotation = GetTransform().LocalRotation();
}

Vector3 CharacterAnimationBase::GetPivotPoint() const {
    return GetTransform().Position();
}

float CharacterAnimationBase::GetAngleFromForward(Vector3 worldDirection) const {
    return AngleFromForward(GetTransform().Rotation(), worldDirection);
}

void CharacterAnimationBase::FixedUpdate() {
    if (animatePhysics) {
        FollowParent(Time::DeltaTime());
    }
}

void CharacterAnimationBase::LateUpdate() {
    if (!animatePhysics) {
        FollowParent(Time::DeltaTime());
    }
}

void CharacterAnimationBase::FollowParent(float deltaTime) {
    Transform& model = GetTransform();
    Transform* parent = model.Parent();
    if (!smoothFollow || parent == nullptr) {
        model.SetLocalPosition(_initialLocalPosition);
        model.SetLocalRotation(_initialLocalRotation);
        return;
    }
    const Vector3 targetPosition = parent->TransformPoint(_initialLocalPosition);
    const Quaternion targetRotation = parent->Rotation() * _initialLocalRotation;
    // At speed 20 a step of 0.02 s covers 0.4 of the gap; from 0.05 s up the clamp makes it 1, so
    // a long frame lands on the target instead of overshooting.
    const float t = Mathf::Clamp01(deltaTime * smoothFollowSpeed);
    model.SetPosition(Vector3::Lerp(model.Position(), targetPosition, t));
    model.SetRotation(Quaternion::Lerp(model.Rotation(), targetRotation, t));
}

}  // namespace engine
