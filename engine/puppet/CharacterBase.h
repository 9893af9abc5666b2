#pragma once

#include <memory>

#include "engine/assets/LayerMask.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

/// The base of rigid-body characters: a capsule collider and a rigid body on the same object,
/// rotation frozen, with the ground probe, gravity, friction switching and capsule scaling a
/// character controller derives its motion from.
class CharacterBase : public Component {
public:
    /// Finds the capsule and the body, remembers the capsule's size, makes the friction materials
    /// and freezes the body's rotation. Throws InvalidOperationError without capsule or body.
    void Start() override;

    /// Metres above the ground within which the character counts as grounded.
    float AirborneThreshold() const { return airborneThreshold; }
    CapsuleCollider* Capsule() const { return _capsule; }
    Rigidbody* Body() const { return _body; }
    /// The characters' initial capsule height and centre.
    float OriginalHeight() const { return _originalHeight; }
    Vector3 OriginalCenter() const { return _originalCenter; }

    static void Reflect(TypeBuilder<CharacterBase>& type) {
        type.Field("gravityTarget", &CharacterBase::gravityTarget)
            .Field("airborneThreshold", &CharacterBase::airborneThreshold)
            .Field("spherecastRadius", &CharacterBase::spherecastRadius)
            .Field("groundLayers", &CharacterBase::groundLayers);
    }

    /// The character's rotation and position as the physics body has them (the transform catches
    /// up after the physics step).
    Quaternion CharacterRotation() const;
    Vector3 CharacterPosition() const;
    void SetCharacterRotation(Quaternion rotation);

protected:
    /// Engine gravity, or with a gravity target a vector of the same length toward the target.
    Vector3 GetGravity() const;
    /// Casts a sphere of `spherecastRadius` down from `airborneThreshold` above the body over twice
    /// that distance against `groundLayers`. When nothing is hit the record says: one threshold
    /// below the character, normal along its up.
    RaycastHit GetSpherecastHit() const;
    /// Signed yaw in degrees from the character's forward to `worldDirection`.
    float GetAngleFromForward(Vector3 worldDirection) const;
    /// Moves the capsule's height toward the initial height × `mlp` (4 × dt per call) and its
    /// centre toward the initial centre × `mlp` (2 × dt per call).
    void ScaleCapsule(float mlp);
    void HighFriction();
    void ZeroFriction();

    Ref<Transform> gravityTarget;
    float airborneThreshold = 0.6f;
    float spherecastRadius = 0.1f;
    LayerMask groundLayers;

private:
    CapsuleCollider* _capsule = nullptr;
    Rigidbody* _body = nullptr;
    float _originalHeight = 0;
    Vector3 _originalCenter;
    std::shared_ptr<PhysicsMaterial> _zeroFrictionMaterial;
    std::shared_ptr<PhysicsMaterial> _highFrictionMaterial;
};

/// Signed yaw in degrees from `forward` of the frame `rotation` to `worldDirection`: the
/// direction in that frame, then atan2 of its x over its z.
float AngleFromForward(Quaternion rotation, Vector3 worldDirection);

}  // namespace engine
