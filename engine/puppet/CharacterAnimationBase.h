#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

/// The base of a rigid-body character's animated model, a child of the character's object. With
/// smooth follow on, the model eases toward its place under the parent (fraction dt × 20 a step),
/// hiding the body's physics-rate motion; off, it sits exactly at its initial local pose. The
/// follow runs after all frame updates, or in the physics step when the animator animates there.
class CharacterAnimationBase : public Component {
public:
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    /// Whether the animation is in a state from which the character may jump. Base: true.
    virtual bool AnimationGrounded() const { return true; }
    /// The point the character pivots about. Base: the model's position.
    virtual Vector3 GetPivotPoint() const;

    bool SmoothFollow() const { return smoothFollow; }
    void SetSmoothFollow(bool follow) { smoothFollow = follow; }

    static void Reflect(TypeBuilder<CharacterAnimationBase>& type) {
        type.Field("smoothFollow", &CharacterAnimationBase::smoothFollow)
            .Field("smoothFollowSpeed", &CharacterAnimationBase::smoothFollowSpeed);
    }

protected:
    /// Signed yaw in degrees from the model's forward to `worldDirection`.
    float GetAngleFromForward(Vector3 worldDirection) const;
    /// The follow step over `deltaTime`; the subclasses' after-frame step calls it first.
    void FollowParent(float deltaTime);

    bool smoothFollow = true;
    float smoothFollowSpeed = 20;
    /// The animator animates in the physics loop: follow there instead of after the frame.
    bool animatePhysics = false;

private:
    Vector3 _initialLocalPosition;
    Quaternion _initialLocalRotation = Quaternion::Identity();
};

}  // namespace engine
