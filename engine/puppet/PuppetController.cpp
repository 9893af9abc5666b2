/*
 * Turns an animated pose into drives for ragdoll bodies, and the simulated bodies back into a bone
 * pose. Each frame RestoreAnimatedPose puts back the animated bones, animation runs, then
 * AfterAnimation samples them and, while the puppet is active and not resting, overwrites them
 * with the bodies' poses. PhysicsStep reads only those samples: it advances the blends, computes
 * world targets, decides on resting, then moves or drives the bodies. The `_poses` records link
 * the two loops and stay parallel to `_muscles`. Bones must be sampled before they are
 * overwritten, or the ragdoll would chase its own pose.
 */
#include "engine/puppet/PuppetController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/puppet/detail/PuppetSystem.h"

namespace engine {

namespace {

// A target that jumps faster than this was teleported (a get-up, a respawn): no velocity to follow.
constexpr float MaxTargetSpeed = 30;

// A quaternion and its negation are the same rotation, hence the absolute value. For unit
// quaternions the tolerance allows a difference of about 0.16 degrees.
bool SameRotation(Quaternion a, Quaternion b) {
    return std::fabs(Quaternion::Dot(a, b)) > 1 - 1e-6f;
}

// A target's world pose from its pose relative to the target root (without a root, it is world).
Vector3 WorldTarget(const Transform* root, Vector3 local) {
    return root != nullptr ? root->TransformPoint(local) : local;
}

Quaternion WorldTarget(const Transform* root, Quaternion local) {
    return root != nullptr ? root->Rotation() * local : local;
}

// Angular velocity (rad/s, world axes) that turns `from` into `to` in `seconds`, the short way.
Vector3 TurnRate(Quaternion from, Quaternion to, float seconds) {
    float angle = 0;
    Vector3 axis;
    (to * from.Inverse()).ToAngleAxis(angle, axis);
    // Angles past half a turn go the other way round: 350 degrees becomes -10, which over 0.02 s
    // is about 8.7 rad/s backwards about the axis.
    if (angle > 180) {
        angle -= 360;
    }
    // A turn this small has no dependable axis to normalize, so it counts as no turn.
    if (std::fabs(angle) < 1e-4f || axis == Vector3::Zero()) {
        return Vector3::Zero();
    }
    return axis.Normalized() * (angle * Mathf::Deg2Rad / seconds);
}

}  // namespace

void PuppetController::SetMode(PuppetMode mode) {
    // Waking comes before the new mode is stored, so the bodies turn dynamic and take over the
    // pose's velocities first; the flags of the new mode are applied after that.
    if (_resting) {
        Wake();
    }
    _mode = mode;
    ApplyBodyFlags();
}

void PuppetController::SetState(PuppetState state) {
    if (_resting) {
        Wake();
    }
    _state = state;
    // Freezing drops the pins as well, so a puppet going from Frozen to Alive also ramps them up
    // from 0 over the alive blend time.
    if (state != PuppetState::Alive) {
        _pinBlend = 0;
    }
    ApplyBodyFlags();
}

void PuppetController::SetPinWeight(float weight) {
    _pinWeight = Mathf::Clamp01(weight);
}

void PuppetController::SetMuscleWeight(float weight) {
    _muscleWeight = Mathf::Clamp01(weight);
}

void PuppetController::SetPinPow(float pinPow) {
    _pinPow = std::max(1.0f, pinPow);
}

void PuppetController::SetPinDistanceFalloff(float falloff) {
    _pinDistanceFalloff = std::max(0.0f, falloff);
}

void PuppetController::SetBlendTimes(float deadSeconds, float aliveSeconds) {
    _deadBlendTime = std::max(0.0f, deadSeconds);
    _aliveBlendTime = std::max(0.0f, aliveSeconds);
}

void PuppetController::SetRestsWhenClear(bool rests) {
    _restWhenClear = rests;
    // Does nothing before Start, which makes the reservation itself. Turning resting off keeps the
    // room reserved until OnDestroy.
    ReserveContactRoom();
    if (!rests && _resting) {
        Wake();
    }
}

void PuppetController::SetMaxAngularVelocity(float radiansPerSecond) {
    _maxAngularVelocity = std::max(1e-3f, radiansPerSecond);
}

void PuppetController::SetRejoinDistance(float metres) {
    _rejoinDistance = std::max(0.0f, metres);
}

void PuppetController::SetTargetRoot(Transform* root) {
    _targetRoot = root != nullptr ? Ref<Transform>(root, &root->GetGameObject()) : Ref<Transform>();
    // The stored samples are relative to the previous root, so the next physics step has to sample
    // again before it uses them.
    _sampled = false;
}

void PuppetController::AddMuscle(Rigidbody& body, Transform& target, Joint* joint) {
    Muscle muscle;
    muscle.body = Ref<Rigidbody>(&body);
    muscle.target = Ref<Transform>(&target, &target.GetGameObject());
    muscle.joint = joint != nullptr ? Ref<Joint>(joint) : Ref<Joint>();
    _muscles.push_back(muscle);
    // Keeps the records parallel to the muscles. The new record has no last target, so its first
    // step sees a target velocity of zero.
    _poses.resize(_muscles.size());
    _sampled = false;
    ApplyBodyFlags();
}

Vector3 PuppetController::TargetPosition(std::size_t index) const {
    // Rebuilt from the stored relative pose and the root's current transform, so the answer moves
    // with the root. An index out of range gives zero here and the identity in TargetRotation.
    return index < _poses.size() ? WorldTarget(_targetRoot.Get(), _poses[index].localPosition)
                                 : Vector3::Zero();
}

Quaternion PuppetController::TargetRotation(std::size_t index) const {
    return index < _poses.size() ? WorldTarget(_targetRoot.Get(), _poses[index].localRotation)
                                 : Quaternion::Identity();
}

void PuppetController::Start() {
    // Invalid muscles go first, because the sampling and the contact room below both depend on the
    // final muscle count. `_started` must be set before ReserveContactRoom, which returns early
    // without it.
    DropInvalidMuscles();
    ApplyBodyFlags();
    SampleTargets();
    _started = true;
    ReserveContactRoom();
}

void PuppetController::ReserveContactRoom() {
    // A nonzero `_contactRoom` means the room is already held, so repeated calls reserve it once.
    if (!_started || !_restWhenClear || _contactRoom != 0 || _muscles.empty()) {
        return;
    }
    if (auto* world = GetGameObject().GetScene()->GetEngine().FindService<PhysicsWorld>()) {
        _contactRoom = _muscles.size();
        world->ReserveContactRoom(_contactRoom);
    }
}

void PuppetController::OnDestroy() {
    if (_contactRoom == 0) {
        return;
    }
    if (auto* world = GetGameObject().GetScene()->GetEngine().FindService<PhysicsWorld>()) {
        world->ReleaseContactRoom(_contactRoom);
    }
    _contactRoom = 0;
}

void PuppetController::OnEnable() {
    detail::PuppetSystemOf(*this).Add(*this);
}

void PuppetController::OnDisable() {
    if (_resting) {
        Wake();  // a puppet left alone keeps simulated bodies, as when it never rested
    }
    detail::PuppetSystemOf(*this).Remove(*this);
}

void PuppetController::DropInvalidMuscles() {
    // Walks backwards so that erasing does not shift the entries still to be checked, and the
    // logged index is the muscle's place in the list as it was set up.
    for (std::size_t i = _muscles.size(); i-- > 0;) {
        if (_muscles[i].body.IsMissing() || _muscles[i].target.IsMissing()) {
            Log::Warning("PuppetController '" + GetGameObject().Name() + "': muscle " + std::to_string(i) +
                         " has no " + (_muscles[i].body.IsMissing() ? "body" : "target") + "; ignored");
            _muscles.erase(_muscles.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    _poses.assign(_muscles.size(), Pose{});
    _sampled = false;
}

void PuppetController::SampleTargets() {
    _poses.resize(_muscles.size());
    const Transform* root = _targetRoot.Get();
    const Quaternion inverseRoot = root != nullptr ? root->Rotation().Inverse() : Quaternion::Identity();
    for (std::size_t i = 0; i < _muscles.size(); ++i) {
        const Transform* bone = _muscles[i].target.Get();
        // A muscle whose bone is gone keeps its last sample.
        if (bone == nullptr) {
            continue;
        }
        Pose& pose = _poses[i];
        pose.animatedLocalPosition = bone->LocalPosition();
        pose.animatedLocalRotation = bone->LocalRotation();
        // With an unrotated, unscaled root at x = 2 and the bone at 2.5, this stores 0.5; if the
        // root moves to 3 before the next animation update, the step aims at 3.5.
        pose.localPosition =
            root != nullptr ? root->InverseTransformPoint(bone->Position()) : bone->Position();
        pose.localRotation = root != nullptr ? inverseRoot * bone->Rotation() : bone->Rotation();
    }
    _sampled = true;
}

void PuppetController::ApplyBodyFlags() {
    // A dead puppet in Active mode stays dynamic, which lets it fall. Whatever changes the mode,
    // the state or `_resting` must call this method afterwards.
    const bool kinematic = _mode != PuppetMode::Active || _state == PuppetState::Frozen || _resting;
    for (const Muscle& muscle : _muscles) {
        Rigidbody* body = muscle.body.Get();
        if (body != nullptr && body->IsKinematic() != kinematic) {
            body->SetKinematic(kinematic);
        }
    }
}

void PuppetController::AdvanceBlend(float seconds) {
    const bool alive = _state == PuppetState::Alive;
    const float time = alive ? _aliveBlendTime : _deadBlendTime;
    // A blend time of 0 completes in one step. With steps of 0.02 s, the default 0.5 s back to
    // alive takes 25 steps of 0.04, and the default 0.1 s to slack takes 5 of 0.2.
    const float step = time > 0 ? seconds / time : 1.0f;
    _stateBlend = Mathf::Clamp01(_stateBlend + (alive ? step : -step));
    if (alive) {
        _pinBlend = Mathf::Clamp01(_pinBlend + step);
    }
}

void PuppetController::PhysicsStep(float seconds) {
    // The step length is a divisor in the velocities below.
    if (seconds <= 0) {
        return;
    }
    if (!_sampled) {
        SampleTargets();
    }
    AdvanceBlend(seconds);
    const Transform* root = _targetRoot.Get();
    const std::size_t count = std::min(_poses.size(), _muscles.size());
    bool leftBehind = false;
    // The targets and their velocities are computed for the whole puppet before the rest decision,
    // because Wake hands those velocities to the bodies.
    for (std::size_t i = 0; i < count; ++i) {
        Pose& pose = _poses[i];
        pose.target = WorldTarget(root, pose.localPosition);
        pose.targetRotation = WorldTarget(root, pose.localRotation);
        pose.targetVelocity = Vector3::Zero();
        pose.targetSpin = Vector3::Zero();
        if (pose.hasLastTarget) {
            pose.targetVelocity = (pose.target - pose.lastTarget) / seconds;
            if (pose.targetVelocity.SqrMagnitude() > MaxTargetSpeed * MaxTargetSpeed) {
                pose.targetVelocity = Vector3::Zero();  // teleported: no velocity to follow
            }
            pose.targetSpin = TurnRate(pose.lastTargetRotation, pose.targetRotation, seconds);
        }
    }
    const bool rest = ShouldRest(seconds);
    if (rest && !_resting) {
        Rest();
    } else if (!rest && _resting) {
        Wake();
    }
    // A resting puppet is still in Active mode but is moved like a kinematic one, so this case is
    // tested first in the loop.
    const bool kinematic = _mode == PuppetMode::Kinematic || _resting;
    // Includes Dead: the muscles fade out through their blend there, and the spin limit goes on
    // applying.
    const bool active = _mode == PuppetMode::Active && _state != PuppetState::Frozen;
    const Drives drives{seconds, Physics::Gravity(), _maxAngularVelocity * _maxAngularVelocity};
    // One pass per muscle: the body's drive towards this step's target (a body's drive changes
    // only its own velocities), then the target kept for the next step's target velocity.
    for (std::size_t i = 0; i < count; ++i) {
        Pose& pose = _poses[i];
        if (kinematic || active) {
            if (Rigidbody* body = _muscles[i].body.Get()) {
                if (kinematic) {
                    body->MovePosition(pose.target);
                    body->MoveRotation(pose.targetRotation);
                } else if (StepActive(*body, _muscles[i], pose, drives)) {
                    leftBehind = true;
                }
            }
        }
        // Kept even when the body was not driven, as in Disabled mode or when frozen, so that a
        // puppet made active again gets a target velocity measured over one step and not over the
        // whole pause.
        pose.lastTarget = pose.target;
        pose.lastTargetRotation = pose.targetRotation;
        pose.hasLastTarget = true;
    }
    // Waits until the loop is done and then moves the bodies together, so that they keep the
    // spacing of the pose and the joints are not stretched.
    if (leftBehind) {
        Rejoin();
    }
}

bool PuppetController::ShouldRest(float seconds) {
    // A puppet still blending in may be far from its pose, and turning it kinematic would snap it
    // there. These cheap tests also spare the reach query.
    if (!_restWhenClear || _mode != PuppetMode::Active || _state != PuppetState::Alive || _stateBlend < 1 ||
        _pinBlend < 1) {
        return false;
    }
    _bodyScratch.clear();
    for (const Muscle& muscle : _muscles) {
        if (Rigidbody* body = muscle.body.Get()) {
            _bodyScratch.push_back(body);
        }
    }
    auto* world = GetGameObject().GetScene()->GetEngine().FindService<PhysicsWorld>();
    // Without a physics world or bodies the puppet does not rest. At 0.02 s a step the query looks
    // 0.04 s ahead.
    return world != nullptr && !_bodyScratch.empty() &&
           !world->AnythingCanReach(_bodyScratch, static_cast<float>(RestHorizonSteps) * seconds, RestMargin);
}

void PuppetController::Rest() {
    _resting = true;
    ApplyBodyFlags();
}

void PuppetController::Wake() {
    // Cleared first because ApplyBodyFlags reads it; the bodies are then dynamic when they get
    // their velocities. When called outside a step, those velocities are the ones the last step
    // computed.
    _resting = false;
    ApplyBodyFlags();
    // The bodies leave the pose moving as it moves, as pinned bodies would.
    for (std::size_t i = 0; i < _muscles.size() && i < _poses.size(); ++i) {
        if (Rigidbody* body = _muscles[i].body.Get()) {
            body->SetVelocity(_poses[i].targetVelocity);
            body->SetAngularVelocity(_poses[i].targetSpin);
        }
    }
}

bool PuppetController::StepActive(Rigidbody& body, const Muscle& muscle, const Pose& pose,
                                  const Drives& drives) {
    // The weights multiply: a puppet pin of 0.8, a muscle pin of 0.5 and a blend of 0.5 give 0.2.
    const float pin = Mathf::Clamp01(_pinWeight * muscle.pinWeight * _pinBlend);
    const float drive = Mathf::Clamp01(_muscleWeight * muscle.muscleWeight * _stateBlend);
    bool leftBehind = false;
    // A fully slack body is not woken, so a fallen ragdoll can stay asleep.
    if (pin > 0 || drive > 0) {
        if (body.IsSleeping()) {
            body.WakeUp();
        }
        Vector3 position;
        Quaternion rotation;
        body.GetPositionAndRotation(position, rotation);
        leftBehind = LeftBehind(position, pose, pin);
        Pin(body, position, pose, pin, drives);
        Drive(body, rotation, pose, drive, drives.seconds);
    }
    // Checked after the drive and for slack bodies too. The axis is kept and only the speed is
    // cut, for example from 25 to the default 10 rad/s.
    const Vector3 spin = body.AngularVelocity();
    if (spin.SqrMagnitude() > drives.maxSpinSquared) {
        body.SetAngularVelocity(spin.Normalized() * _maxAngularVelocity);
    }
    return leftBehind;
}

bool PuppetController::LeftBehind(Vector3 position, const Pose& pose, float pin) const {
    // Only a pinned body of a puppet that is fully alive again: one still blending in after a
    // get-up, or an unpinned one, is allowed to be far from its pose.
    return _rejoinDistance > 0 && pin > 0 && _pinBlend >= 1 &&
           (pose.target - position).SqrMagnitude() > _rejoinDistance * _rejoinDistance;
}

void PuppetController::Rejoin() {
    Log::Info("PuppetController '" + GetGameObject().Name() +
              "': the ragdoll was left behind its pose and rejoins it");
    for (std::size_t i = 0; i < _muscles.size() && i < _poses.size(); ++i) {
        if (Rigidbody* body = _muscles[i].body.Get()) {
            body->SetPosition(_poses[i].target);
            body->SetRotation(_poses[i].targetRotation);
            // Speed gathered while chasing the distant target would carry the bodies straight off
            // the pose again.
            body->SetVelocity(Vector3::Zero());
            body->SetAngularVelocity(Vector3::Zero());
        }
    }
}

// Asks for the target's velocity plus whatever closes the gap in one step: a target moving at 2
// m/s and 0.1 m ahead, at 0.02 s a step, wants 7 m/s. The body gets the `strength` share of the
// difference from its current velocity.
void PuppetController::Pin(Rigidbody& body, Vector3 position, const Pose& pose, float weight,
                           const Drives& drives) {
    if (weight <= 0) {
        return;
    }
    const float seconds = drives.seconds;
    const Vector3 target = pose.target;
    const Vector3 targetVelocity = pose.targetVelocity;
    const Vector3 error = target - position;
    // pow(1, y) is 1 for every y: full pins, the common case, skip the call.
    const float pinned = weight == 1 ? 1.0f : std::pow(weight, _pinPow);
    // A weight of 0.5 with exponent 4 leaves 0.0625. With the default falloff of 5, a full pin
    // keeps about 0.95 of its strength at 0.1 m, 1/6 at 1 m and 1/46 at 3 m.
    const float strength = pinned / (1 + _pinDistanceFalloff * error.SqrMagnitude());
    // The velocity that lands the body on the moving target after this step; gravity, which the
    // step adds, is taken back out.
    Vector3 change = (targetVelocity + error / seconds - body.Velocity()) * strength;
    // Only the pin's share of gravity is cancelled, so a weakly pinned body still sags.
    if (body.UseGravity()) {
        change -= drives.gravity * (seconds * strength);
    }
    // A velocity change ignores mass, so light and heavy limbs follow alike.
    body.AddForce(change, ForceMode::VelocityChange);
}

void PuppetController::Drive(Rigidbody& body, Quaternion rotation, const Pose& pose, float weight,
                             float seconds) {
    if (weight <= 0) {
        return;
    }
    const Quaternion target = pose.targetRotation;
    // The target's own spin plus the turn that closes the remaining error in one step: 10 degrees
    // behind at 0.02 s a step adds about 8.7 rad/s. The weight then scales the change, as in Pin.
    const Vector3 wanted = pose.targetSpin + TurnRate(rotation, target, seconds);
    body.AddTorque((wanted - body.AngularVelocity()) * weight, ForceMode::VelocityChange);
}

void PuppetController::AfterAnimation() {
    // Must come before FollowBodies, which replaces the bones' animated poses. It also sizes
    // `_poses` to the muscles, so FollowBodies can index it without a check.
    SampleTargets();
    if (_mode == PuppetMode::Active && !_resting) {
        FollowBodies();
    }
}

void PuppetController::FollowBodies() {
    for (std::size_t i = 0; i < _muscles.size(); ++i) {
        Rigidbody* body = _muscles[i].body.Get();
        Transform* bone = _muscles[i].target.Get();
        if (body == nullptr || bone == nullptr) {
            continue;
        }
        Vector3 position;
        Quaternion rotation;
        body->GetPositionAndRotation(position, rotation);
        // Setting a bone's world pose carries its child bones along, so a parent listed after its
        // child would move the child off its body again.
        bone->SetPositionAndRotation(position, rotation);
        // Read back from the bone, so that RestoreAnimatedPose compares against exactly what the
        // transform holds.
        _poses[i].writtenLocalPosition = bone->LocalPosition();
        _poses[i].writtenLocalRotation = bone->LocalRotation();
        _poses[i].written = true;
    }
}

void PuppetController::RestoreAnimatedPose() {
    for (std::size_t i = 0; i < _muscles.size() && i < _poses.size(); ++i) {
        Pose& pose = _poses[i];
        Transform* bone = _muscles[i].target.Get();
        if (!pose.written || bone == nullptr) {
            continue;
        }
        // Cleared even when the bone turns out to have been moved, so one write is undone at most
        // once.
        pose.written = false;
        // A bone that animation does not write this frame would otherwise keep the ragdoll's pose
        // and be sampled as its own target. A bone that something else has moved since is left
        // where it was put.
        if (bone->LocalPosition() == pose.writtenLocalPosition &&
            SameRotation(bone->LocalRotation(), pose.writtenLocalRotation)) {
            bone->SetLocalPosition(pose.animatedLocalPosition);
            bone->SetLocalRotation(pose.animatedLocalRotation);
        }
    }
}

}  // namespace engine
