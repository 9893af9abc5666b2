/*
 * Gives a character its pose, ground probe, gravity, friction and capsule size on top of a physics
 * body. Start fetches the capsule and the body and records the initial size that ScaleCapsule
 * multiplies. The probe, gravity and yaw read the pose through CharacterPosition and
 * CharacterRotation, which fall back to the transform while no body has been found.
 */
#include "engine/puppet/CharacterBase.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"

namespace engine {

float AngleFromForward(Quaternion rotation, Vector3 worldDirection) {
    // With an identity rotation, (1, 0, 0) gives atan2(1, 0) = 90 degrees and (-1, 0, 0) gives
    // -90. Height in that frame is dropped, so a slope does not change the yaw.
    const Vector3 local = rotation.Inverse() * worldDirection;
    return std::atan2(local.x, local.z) * Mathf::Rad2Deg;
}

void CharacterBase::Start() {
    _capsule = GetComponent<CapsuleCollider>();
    _body = GetComponent<Rigidbody>();
    if (_capsule == nullptr || _body == nullptr) {
        throw InvalidOperationError(Describe() + ": a character needs a CapsuleCollider and a Rigidbody");
    }
    _originalHeight = _capsule->Height();
    _originalCenter = _capsule->Center();
    _zeroFrictionMaterial = std::make_shared<PhysicsMaterial>();
    _zeroFrictionMaterial->dynamicFriction = _zeroFrictionMaterial->staticFriction = 0;
    _zeroFrictionMaterial->bounciness = 0;
    // Minimum takes the lower value of the two touching materials, so the zeros above hold even on
    // a rough surface.
    _zeroFrictionMaterial->frictionCombine = _zeroFrictionMaterial->bounceCombine =
        PhysicsMaterialCombine::Minimum;
    _highFrictionMaterial = std::make_shared<PhysicsMaterial>();
    _body->SetConstraints(RigidbodyConstraints::FreezeRotation);
}

Quaternion CharacterBase::CharacterRotation() const {
    return _body != nullptr ? _body->Rotation() : GetTransform().Rotation();
}

Vector3 CharacterBase::CharacterPosition() const {
    return _body != nullptr ? _body->Position() : GetTransform().Position();
}

void CharacterBase::SetCharacterRotation(Quaternion rotation) {
    if (_body != nullptr) {
        _body->SetRotation(rotation);
    } else {
        GetTransform().SetRotation(rotation);
    }
}

Vector3 CharacterBase::GetGravity() const {
    const Vector3 gravity = Physics::Gravity();
    if (Transform* target = gravityTarget.Get()) {
        // The target supplies just the direction; the pull is equally strong at any distance.
        return (target->Position() - CharacterPosition()).Normalized() * gravity.Magnitude();
    }
    return gravity;
}

RaycastHit CharacterBase::GetSpherecastHit() const {
    const Vector3 up = CharacterRotation() * Vector3::Up();
    const Vector3 position = CharacterPosition();
    RaycastHit hit;
    hit.point = position - up * airborneThreshold;
    hit.normal = up;
    RaycastHit found;
    // Starting above the feet keeps the sphere from beginning inside the ground. With a threshold
    // of 0.6 its centre travels 1.2, from 0.6 above the position to 0.6 below it.
    if (Physics::SphereCast(position + up * airborneThreshold, spherecastRadius, -up, &found,
                            airborneThreshold * 2, groundLayers, QueryTriggerInteraction::Ignore)) {
        hit = found;
    }
    return hit;
}

float CharacterBase::GetAngleFromForward(Vector3 worldDirection) const {
    return AngleFromForward(CharacterRotation(), worldDirection);
}

void CharacterBase::ScaleCapsule(float mlp) {
    if (_capsule == nullptr || _capsule->Height() == _originalHeight * mlp) {
        return;
    }
    const float dt = Time::DeltaTime();
    // Height moves twice as fast as the centre, so a capsule resting on its origin keeps its foot
    // there: height 2 with centre 1, scaled by 0.5, needs 0.25 s for both.
    _capsule->SetHeight(Mathf::MoveTowards(_capsule->Height(), _originalHeight * mlp, dt * 4));
    _capsule->SetCenter(Vector3::MoveTowards(_capsule->Center(), _originalCenter * mlp, dt * 2));
}

void CharacterBase::HighFriction() {
    if (_capsule != nullptr) {
        _capsule->SetSharedMaterial(_highFrictionMaterial);
    }
}

void CharacterBase::ZeroFriction() {
    if (_capsule != nullptr) {
        _capsule->SetSharedMaterial(_zeroFrictionMaterial);
    }
}

}  // namespace engine
