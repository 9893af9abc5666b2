#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/puppet/Muscle.h"

namespace engine {

/// Active: the ragdoll bodies are simulated and driven towards the animated pose; Kinematic: they
/// are kinematic copies of the animated pose; Disabled: they are kinematic and left alone.
enum class PuppetMode { Active, Kinematic, Disabled };

/// Alive: pins and muscles follow the animation; Dead: they go slack and the ragdoll falls;
/// Frozen: the bodies stop where they are (kinematic).
enum class PuppetState { Alive, Dead, Frozen };

/// A physics puppet: a ragdoll of bodies and joints that mirrors an animated rig, one muscle per
/// major bone. Every physics step an active, alive puppet pins each body towards its bone's
/// animated position (a velocity change) and turns it towards the bone's animated rotation (its
/// muscle); after animation the bones are posed from the bodies, so the rendered rig shows the
/// ragdoll. Switching between alive and dead blends pins and muscles over the blend times.
/// Muscles should be listed parents first (the rig's hierarchy order).
class PuppetController : public Component {
public:
    PuppetMode Mode() const { return _mode; }
    void SetMode(PuppetMode mode);
    PuppetState State() const { return _state; }
    void SetState(PuppetState state);

    /// Pin strength towards the animated positions while alive. [Limit: 0..1]
    float PinWeight() const { return _pinWeight; }
    void SetPinWeight(float weight);
    /// Muscle strength towards the animated rotations while alive. [Limit: 0..1]
    float MuscleWeight() const { return _muscleWeight; }
    void SetMuscleWeight(float weight);
    /// Exponent applied to the pin weight: higher values weaken pins at low weights. [Limit: >= 1]
    float PinPow() const { return _pinPow; }
    void SetPinPow(float pinPow);
    /// Pins weaken by 1 / (1 + falloff * distance²) the further a body is from its target, per m².
    /// [Limit: >= 0]
    float PinDistanceFalloff() const { return _pinDistanceFalloff; }
    void SetPinDistanceFalloff(float falloff);
    /// Seconds for the muscles to go slack after Dead (pins let go at once, so a hit's throw is
    /// not held back), and for pins and muscles to come back after Alive.
    float DeadBlendTime() const { return _deadBlendTime; }
    float AliveBlendTime() const { return _aliveBlendTime; }
    void SetBlendTimes(float deadSeconds, float aliveSeconds);
    /// Fastest spin a ragdoll body keeps after a step's drive, radians per second: a hit far from
    /// a light limb's centre would otherwise spin it wildly. [Limit: > 0]
    float MaxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);
    /// A fully alive body further than this from its pinned target has been left behind (snagged
    /// on a ledge while the rig ran on: pins that weaken with distance never pull it free), and the
    /// whole ragdoll is put back onto the animated pose at once, metres. 0: never. [Limit: >= 0]
    float RejoinDistance() const { return _rejoinDistance; }
    void SetRejoinDistance(float metres);
    /// Whether an active, alive puppet that nothing can reach rests: its bodies turn kinematic and
    /// follow the animated pose exactly, the joints and contacts cost nothing, and the rendered rig
    /// shows the animation. It is handed back to its muscles (bodies dynamic again, moving as the
    /// pose moves) at the first step at which a body or controller that collides with its bodies
    /// could come within reach within `RestHorizonSteps` steps, and at once when its mode or state
    /// changes (a hit going limp is thrown as an active puppet is).
    bool RestsWhenClear() const { return _restWhenClear; }
    void SetRestsWhenClear(bool rests);
    /// Whether the puppet rests now.
    bool IsResting() const { return _resting; }
    /// Steps ahead that a resting puppet looks for anything that could reach it, and the extra
    /// metres it keeps clear on top of what both sides can cover in that time.
    static constexpr int RestHorizonSteps = 2;
    static constexpr float RestMargin = 0.25f;

    /// How far the muscle strength has come back: 1 fully alive, 0 fully slack.
    float StateBlend() const { return _stateBlend; }
    /// The same for the pins, which drop to 0 at once on Dead.
    float PinBlend() const { return _pinBlend; }

    /// The animated rig's root; bone targets are kept relative to it so that they move with it
    /// between animation updates. Null: targets are kept in world space.
    Transform* TargetRoot() const { return _targetRoot.Get(); }
    void SetTargetRoot(Transform* root);
    const std::vector<Muscle>& Muscles() const { return _muscles; }
    /// Appends a muscle; `joint` may be null (the root body).
    void AddMuscle(Rigidbody& body, Transform& target, Joint* joint = nullptr);

    /// The animated pose of muscle `index`'s bone in world space, as the last step used it.
    Vector3 TargetPosition(std::size_t index) const;
    Quaternion TargetRotation(std::size_t index) const;

    /// Drives the bodies for one physics step of `seconds`; the puppet system calls it.
    void PhysicsStep(float seconds);
    /// Reads the animated pose and, while active, poses the bones from the bodies; called after
    /// animation each frame.
    void AfterAnimation();
    /// Puts back the animated bone poses that AfterAnimation replaced, unless something else moved
    /// the bones since; called before animation each frame.
    void RestoreAnimatedPose();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<PuppetController>& t) {
        t.Field("_targetRoot", &PuppetController::_targetRoot)
            .Field("_muscles", &PuppetController::_muscles)
            .Field("_mode", &PuppetController::_mode)
            .Field("_state", &PuppetController::_state)
            .Field("_pinWeight", &PuppetController::_pinWeight)
            .Field("_muscleWeight", &PuppetController::_muscleWeight)
            .Field("_pinPow", &PuppetController::_pinPow)
            .Field("_pinDistanceFalloff", &PuppetController::_pinDistanceFalloff)
            .Field("_deadBlendTime", &PuppetController::_deadBlendTime)
            .Field("_aliveBlendTime", &PuppetController::_aliveBlendTime)
            .Field("_maxAngularVelocity", &PuppetController::_maxAngularVelocity)
            .Field("_rejoinDistance", &PuppetController::_rejoinDistance)
            .Field("_restWhenClear", &PuppetController::_restWhenClear);
    }

private:
    /// Per-muscle pose records, parallel to `_muscles`.
    struct Pose {
        Vector3 localPosition;  ///< animated target relative to the target root
        Quaternion localRotation;
        Vector3 animatedLocalPosition;  ///< the bone's own local pose as animation left it
        Quaternion animatedLocalRotation;
        Vector3 writtenLocalPosition;  ///< the bone's local pose as AfterAnimation left it
        Quaternion writtenLocalRotation;
        Vector3 target;  ///< world target of this step
        Quaternion targetRotation;
        Vector3 lastTarget;  ///< world target of the previous step, for the target velocity
        Quaternion lastTargetRotation;
        Vector3 targetVelocity;  ///< how the target moved over the last step
        Vector3 targetSpin;
        bool written = false;
        bool hasLastTarget = false;
    };

    /// What every body's drive of one step shares.
    struct Drives {
        float seconds = 0;
        Vector3 gravity;
        float maxSpinSquared = 0;
    };

    void DropInvalidMuscles();
    void SampleTargets();
    void ApplyBodyFlags();
    void AdvanceBlend(float seconds);
    /// Whether the body was found left behind its target (see RejoinDistance).
    bool StepActive(Rigidbody& body, const Muscle& muscle, const Pose& pose, const Drives& drives);
    void Pin(Rigidbody& body, Vector3 position, const Pose& pose, float weight, const Drives& drives);
    bool LeftBehind(Vector3 position, const Pose& pose, float pin) const;
    void Rejoin();
    void Drive(Rigidbody& body, Quaternion rotation, const Pose& pose, float weight, float seconds);
    void FollowBodies();
    /// Whether the puppet may rest this step: active, alive, fully blended, nothing within reach.
    bool ShouldRest(float seconds);
    /// Bodies kinematic on the animated pose (Rest) or dynamic again moving as the pose moves (Wake).
    void Rest();
    void Wake();
    /// Room in the contact reports for the bodies of a puppet that may rest (they touch nothing
    /// while it rests, and must grow no list when it wakes).
    void ReserveContactRoom();

    Ref<Transform> _targetRoot;
    std::vector<Muscle> _muscles;
    PuppetMode _mode = PuppetMode::Active;
    PuppetState _state = PuppetState::Alive;
    float _pinWeight = 1;
    float _muscleWeight = 1;
    float _pinPow = 4;
    float _pinDistanceFalloff = 5;
    float _deadBlendTime = 0.1f;
    float _aliveBlendTime = 0.5f;
    float _maxAngularVelocity = 10;
    float _rejoinDistance = 3;
    bool _restWhenClear = false;

    std::vector<Pose> _poses;
    float _stateBlend = 1;
    float _pinBlend = 1;
    bool _sampled = false;
    bool _validated = false;
    bool _resting = false;
    std::vector<Rigidbody*> _bodyScratch;  ///< the muscles' bodies, for the reach test
    std::size_t _contactRoom = 0;          ///< bodies reserved for in the contact reports
    bool _started = false;
};

}  // namespace engine
