#pragma once

#include <array>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

/// The effectors of BodyIK.
enum class BodyEffector { Body, LeftShoulder, RightShoulder, LeftHand, RightHand };

/// Biped IK over an animated rig: position offsets on the body, the shoulders and the hands that
/// are applied after animation each frame and then reset to zero, so a caller adds them anew every
/// frame. The body offset moves the body bone (and all below it), a shoulder offset moves its upper
/// arm, and each hand reaches its animated position plus the body, shoulder and hand offsets by
/// two-bone IK of upper arm and forearm. The bones are not owned.
class BodyIK : public Component {
public:
    Vector3 PositionOffset(BodyEffector effector) const { return _offsets[Index(effector)]; }
    /// World-space metres, applied at the next solve and then reset.
    void SetPositionOffset(BodyEffector effector, Vector3 offset) { _offsets[Index(effector)] = offset; }
    void AddPositionOffset(BodyEffector effector, Vector3 offset) { _offsets[Index(effector)] += offset; }
    /// The bone an effector moves: the body (hips), an upper arm for a shoulder, or a hand. Null
    /// when that bone is not set.
    Transform* EffectorBone(BodyEffector effector) const;
    /// Scales every offset. [Limit: 0..1]
    float Weight() const { return _weight; }
    void SetWeight(float weight);

    /// The bones: body (hips), then upper arm, forearm and hand of each side. Null: not solved.
    void SetBones(Transform* body, Transform* leftUpperArm, Transform* leftForearm, Transform* leftHand,
                  Transform* rightUpperArm, Transform* rightForearm, Transform* rightHand);

    /// Applies and resets the offsets; the puppet system calls it after animation.
    void Solve();
    /// Puts back the bone poses the last solve replaced, unless something moved them since.
    void RestoreAnimatedPose();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<BodyIK>& t) {
        t.Field("_body", &BodyIK::_body)
            .Field("_leftUpperArm", &BodyIK::_leftUpperArm)
            .Field("_leftForearm", &BodyIK::_leftForearm)
            .Field("_leftHand", &BodyIK::_leftHand)
            .Field("_rightUpperArm", &BodyIK::_rightUpperArm)
            .Field("_rightForearm", &BodyIK::_rightForearm)
            .Field("_rightHand", &BodyIK::_rightHand)
            .Field("_weight", &BodyIK::_weight);
    }

private:
    static constexpr std::size_t BoneCount = 7;
    struct Saved {
        Vector3 animatedPosition;
        Quaternion animatedRotation;
        Vector3 writtenPosition;
        Quaternion writtenRotation;
    };

    static std::size_t Index(BodyEffector effector) { return static_cast<std::size_t>(effector); }
    std::array<Transform*, BoneCount> Bones() const;
    void Reach(Transform* upper, Transform* lower, Transform* hand, Vector3 goal);

    Ref<Transform> _body;
    Ref<Transform> _leftUpperArm;
    Ref<Transform> _leftForearm;
    Ref<Transform> _leftHand;
    Ref<Transform> _rightUpperArm;
    Ref<Transform> _rightForearm;
    Ref<Transform> _rightHand;
    float _weight = 1;

    std::array<Vector3, 5> _offsets{};
    std::array<Saved, BoneCount> _saved{};
    bool _hasSaved = false;
};

/// Turns `upper` and then `lower` so that `end` (a child of `lower`) reaches `goal` as closely as
/// the two bone lengths allow, bending in the plane the chain bends in now.
void SolveTwoBone(Transform& upper, Transform& lower, Transform& end, Vector3 goal);

}  // namespace engine
