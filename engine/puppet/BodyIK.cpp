/*
 * Shifts a puppet's body, shoulders and hands by requested offsets on top of its animated pose,
 * bending the arms so the hands reach their goals. Solve consumes the offsets, records the
 * animated local pose, moves the bones and records what it wrote. RestoreAnimatedPose later uses
 * both records to undo the change, and has to run before the next Solve, or the shifted pose would
 * be recorded as the animated one. Enabling and disabling the component adds it to and removes it
 * from the puppet system.
 */
#include "engine/puppet/BodyIK.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/puppet/detail/PuppetSystem.h"

namespace engine {

namespace {

Ref<Transform> RefOf(Transform* t) {
    return t != nullptr ? Ref<Transform>(t, &t->GetGameObject()) : Ref<Transform>();
}

bool SameRotation(Quaternion a, Quaternion b) {
    // A quaternion and its negation are the same rotation, hence the absolute value. For unit
    // quaternions the tolerance is a turn of roughly 0.16 degrees.
    return std::fabs(Quaternion::Dot(a, b)) > 1 - 1e-6f;
}

// The bend axis of a chain: normal of the plane it bends in, or a fallback for a straight chain.
Vector3 BendAxis(Vector3 toRoot, Vector3 toEnd, const Transform& upper) {
    // A straight chain has parallel directions and a zero cross product, so the upper bone's
    // forward axis decides the bend, or its up axis when forward runs along the bone.
    Vector3 axis = Vector3::Cross(toRoot, toEnd).Normalized();
    if (axis == Vector3::Zero()) {
        axis = Vector3::Cross(toRoot, upper.Forward()).Normalized();
    }
    if (axis == Vector3::Zero()) {
        axis = Vector3::Cross(toRoot, upper.Up()).Normalized();
    }
    return axis;
}

}  // namespace

// Shoulder effectors map to the upper arm bones. The result is null for a bone that is not set.
Transform* BodyIK::EffectorBone(BodyEffector effector) const {
    switch (effector) {
        case BodyEffector::Body:
            return _body.Get();
        case BodyEffector::LeftShoulder:
            return _leftUpperArm.Get();
        case BodyEffector::RightShoulder:
            return _rightUpperArm.Get();
        case BodyEffector::LeftHand:
            return _leftHand.Get();
        case BodyEffector::RightHand:
            return _rightHand.Get();
    }
    return nullptr;
}

void SolveTwoBone(Transform& upper, Transform& lower, Transform& end, Vector3 goal) {
    const Vector3 a = upper.Position();
    const Vector3 b = lower.Position();
    const Vector3 c = end.Position();
    const float upperLength = Vector3::Distance(a, b);
    const float lowerLength = Vector3::Distance(b, c);
    // A bone of almost no length has no usable direction and would make the division below blow
    // up, so the chain is left as it is.
    if (upperLength < 1e-5f || lowerLength < 1e-5f) {
        return;
    }
    // Bend at the middle joint so the chain spans the (reachable) goal distance, then aim it.
    const float reach = Mathf::Clamp(Vector3::Distance(a, goal), std::fabs(upperLength - lowerLength) + 1e-4f,
                                     upperLength + lowerLength - 1e-4f);
    // Law of cosines for the angle between the two bones at the middle joint. Lengths 3 and 4 with
    // reach 5 give (9 + 16 - 25) / 24 = 0, so 90 degrees; a goal 10 away is first clamped to
    // 6.9999, which leaves the chain almost straight.
    const float cosine = (upperLength * upperLength + lowerLength * lowerLength - reach * reach) /
                         (2 * upperLength * lowerLength);
    const float bend = std::acos(Mathf::Clamp(cosine, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    const Vector3 toRoot = (a - b).Normalized();
    const Vector3 axis = BendAxis(toRoot, (c - b).Normalized(), upper);
    // The axis turns the direction to the root towards the end, so rotating by the full joint
    // angle gives the lower bone's new direction and keeps the side it bends to.
    const Vector3 newLower = Quaternion::AngleAxis(bend, axis) * toRoot;
    lower.SetRotation(Quaternion::FromToRotation(c - b, newLower) * lower.Rotation());
    // Read again because turning the lower bone has moved the end. Turning the upper bone then
    // swings the bent chain onto the goal without changing its span.
    const Vector3 reached = end.Position();
    upper.SetRotation(Quaternion::FromToRotation(reached - a, goal - a) * upper.Rotation());
}

void BodyIK::SetWeight(float weight) {
    // Solve scales every offset by this, so 0 leaves the animation alone and 1 applies the offsets
    // in full.
    _weight = Mathf::Clamp01(weight);
}

// A null bone is allowed and becomes an empty reference, which the solver skips.
void BodyIK::SetBones(Transform* body, Transform* leftUpperArm, Transform* leftForearm, Transform* leftHand,
                      Transform* rightUpperArm, Transform* rightForearm, Transform* rightHand) {
    _body = RefOf(body);
    _leftUpperArm = RefOf(leftUpperArm);
    _leftForearm = RefOf(leftForearm);
    _leftHand = RefOf(leftHand);
    _rightUpperArm = RefOf(rightUpperArm);
    _rightForearm = RefOf(rightForearm);
    _rightHand = RefOf(rightHand);
}

// The order matters: saved poses are matched to bones by their index in this array.
std::array<Transform*, BodyIK::BoneCount> BodyIK::Bones() const {
    return {_body.Get(),          _leftUpperArm.Get(), _leftForearm.Get(), _leftHand.Get(),
            _rightUpperArm.Get(), _rightForearm.Get(), _rightHand.Get()};
}

void BodyIK::OnEnable() {
    detail::PuppetSystemOf(*this).Add(*this);
}

void BodyIK::OnDisable() {
    detail::PuppetSystemOf(*this).Remove(*this);
}

void BodyIK::Solve() {
    std::array<Vector3, 5> offsets = _offsets;
    // Cleared even when the weight is 0, so an offset counts for one solve and does not build up.
    _offsets = {};
    bool any = false;
    for (Vector3& offset : offsets) {
        offset *= _weight;
        any = any || !(offset == Vector3::Zero());
    }
    // Leaves before anything is recorded, so there will be nothing to restore.
    if (!any) {
        return;
    }
    const std::array<Transform*, BoneCount> bones = Bones();
    for (std::size_t i = 0; i < BoneCount; ++i) {
        if (bones[i] != nullptr) {
            _saved[i].animatedPosition = bones[i]->LocalPosition();
            _saved[i].animatedRotation = bones[i]->LocalRotation();
        }
    }
    // The goals are taken before any bone moves; read later, a hand carried by its parents would
    // have the shifts counted twice. A hand at x = 1.0 with body 0.2 and hand offset 0.1 aims at
    // 1.3.
    const Vector3 body = offsets[Index(BodyEffector::Body)];
    // Hands aim at their animated places carried along by the body and shoulder offsets.
    const Vector3 leftGoal = (_leftHand ? _leftHand->Position() : Vector3::Zero()) + body +
                             offsets[Index(BodyEffector::LeftShoulder)] +
                             offsets[Index(BodyEffector::LeftHand)];
    const Vector3 rightGoal = (_rightHand ? _rightHand->Position() : Vector3::Zero()) + body +
                              offsets[Index(BodyEffector::RightShoulder)] +
                              offsets[Index(BodyEffector::RightHand)];
    if (Transform* hips = _body.Get()) {
        hips->SetPosition(hips->Position() + body);
    }
    if (Transform* shoulder = _leftUpperArm.Get()) {
        shoulder->SetPosition(shoulder->Position() + offsets[Index(BodyEffector::LeftShoulder)]);
    }
    if (Transform* shoulder = _rightUpperArm.Get()) {
        shoulder->SetPosition(shoulder->Position() + offsets[Index(BodyEffector::RightShoulder)]);
    }
    Reach(_leftUpperArm.Get(), _leftForearm.Get(), _leftHand.Get(), leftGoal);
    Reach(_rightUpperArm.Get(), _rightForearm.Get(), _rightHand.Get(), rightGoal);
    // Read back from the transforms rather than computed, so the restore compares against the
    // values they really hold.
    for (std::size_t i = 0; i < BoneCount; ++i) {
        if (bones[i] != nullptr) {
            _saved[i].writtenPosition = bones[i]->LocalPosition();
            _saved[i].writtenRotation = bones[i]->LocalRotation();
        }
    }
    _hasSaved = true;
}

void BodyIK::Reach(Transform* upper, Transform* lower, Transform* hand, Vector3 goal) {
    // An arm with a missing bone is not bent, though its shoulder offset has still been applied.
    if (upper != nullptr && lower != nullptr && hand != nullptr) {
        SolveTwoBone(*upper, *lower, *hand, goal);
    }
}

void BodyIK::RestoreAnimatedPose() {
    if (!_hasSaved) {
        return;
    }
    // Dropped at once so that a second call without a new solve does nothing.
    _hasSaved = false;
    const std::array<Transform*, BoneCount> bones = Bones();
    for (std::size_t i = 0; i < BoneCount; ++i) {
        Transform* bone = bones[i];
        // A bone that no longer holds what Solve wrote was posed by something else since, and that
        // newer pose is kept. Each bone is judged on its own.
        if (bone != nullptr && bone->LocalPosition() == _saved[i].writtenPosition &&
            SameRotation(bone->LocalRotation(), _saved[i].writtenRotation)) {
            bone->SetLocalPosition(_saved[i].animatedPosition);
            bone->SetLocalRotation(_saved[i].animatedRotation);
        }
    }
}

}  // namespace engine
