#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorHash.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {

class IAnimatedGraphic;

/// When an animator advances.
enum class AnimatorUpdateMode {
    Normal,          ///< every frame, after Update, by game time
    AnimatePhysics,  ///< every physics step, by the fixed step
    UnscaledTime,    ///< every frame, by unscaled time (menus while the game is paused)
};

/// Where one layer's state machine is.
struct AnimatorStateInfo {
    int nameHash = 0;
    /// Integer part: completed loops; fraction: progress in the current one.
    float normalizedTime = 0;
    /// Seconds of one pass at speed 1 (blend trees: weighted by the current blend).
    float length = 0;
    bool loop = false;
    bool IsName(std::string_view name) const { return AnimatorHash(name) == nameHash; }
};

/// Plays an AnimatorController on the objects below its own: parameters, state machines per layer,
/// cross-fades, pose sampling, root motion and animation events.
class Animator : public Component {
public:
    /// The hash parameters and states are known by (same as AnimatorHash).
    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    Animator();
    ~Animator() override;

    const std::shared_ptr<AnimatorController>& Controller() const { return _controller; }
    /// Binds a controller: parameters take their defaults, every layer enters its default state.
    void SetController(std::shared_ptr<AnimatorController> controller);

    void SetBool(int hash, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(AnimatorHash(name), value); }
    void SetFloat(int hash, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(AnimatorHash(name), value); }
    void SetInteger(int hash, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(AnimatorHash(name), value); }
    /// Stays set until a transition uses it or ResetTrigger clears it.
    void SetTrigger(int hash);
    void SetTrigger(std::string_view name) { SetTrigger(AnimatorHash(name)); }
    void ResetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(AnimatorHash(name)); }
    bool GetBool(int hash) const;
    bool GetBool(std::string_view name) const { return GetBool(AnimatorHash(name)); }
    float GetFloat(int hash) const;
    float GetFloat(std::string_view name) const { return GetFloat(AnimatorHash(name)); }
    int GetInteger(int hash) const;
    /// Whether the trigger is set and no transition has used it yet.
    bool GetTrigger(int hash) const;
    bool GetTrigger(std::string_view name) const { return GetTrigger(AnimatorHash(name)); }
    int GetInteger(std::string_view name) const { return GetInteger(AnimatorHash(name)); }
    bool HasParameter(int hash) const;
    /// Raised after every accepted parameter write (Set*, ResetTrigger) with the parameter's hash.
    Event<int> ParameterWritten;

    /// Jumps to the state at once, without a cross-fade, on `layer` or (-1) on the first layer that
    /// holds a state of that name. `normalizedTime` < 0 starts it from the beginning. Unknown
    /// states log a warning and change nothing.
    void Play(int stateHash, int layer = -1, float normalizedTime = -1);
    void Play(std::string_view state, int layer = -1, float normalizedTime = -1) {
        Play(AnimatorHash(state), layer, normalizedTime);
    }
    /// Index of the first layer holding a state named by `stateHash`, or -1.
    int FindLayerOfState(int stateHash) const;

    int LayerCount() const;
    /// Layer 0 always counts as 1. [Limit: 0..1]
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The state being faded in; empty (hash 0) outside transitions.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    /// Multiplies every state's speed. [Limit: >= 0, finite]
    float Speed() const { return _speed; }
    void SetSpeed(float speed);
    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode);
    bool ApplyRootMotion() const { return _applyRootMotion; }
    void SetApplyRootMotion(bool apply) { _applyRootMotion = apply; }

    /// Root motion of the last update, in world space (metres); valid inside OnAnimatorMove.
    Vector3 DeltaPosition() const { return _deltaPosition; }
    Vector3 DeltaRotationEuler() const { return _deltaRotation.EulerAngles(); }
    Quaternion DeltaRotation() const { return _deltaRotation; }
    /// The point between the feet (world metres); the object's position without foot bones.
    Vector3 PivotPosition() const;

    /// Re-resolves the animated objects by path (after the hierarchy changed).
    void Rebind();
    /// Advances by `deltaTime` seconds now; the animation system calls it in the animator's phase.
    void Advance(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Animator>& type);

private:
    struct Playback;
    struct LayerRuntime;
    struct Target;
    struct Motion;
    struct PendingEvent;

    void ResetRuntime();
    void BindTarget(Target& target, GameObject& object);
    /// Binding follows the controller lazily, so even the const getters may set it up.
    void EnsureRuntime() const;
    int ParameterIndex(int hash, AnimatorParameterType type, const char* operation) const;
    void CollectMotions(const AnimatorState& state, std::vector<Motion>& out) const;
    float MotionLength(const std::vector<Motion>& motions) const;
    void AdvancePlayback(const AnimatorLayer& layer, Playback& playback, float deltaTime, float weight,
                         bool rootLayer);
    void UpdateLayer(std::size_t index, float deltaTime);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    bool ExitTimeReached(const AnimatorTransition& transition, const AnimatorState& state, float before,
                         float after) const;
    bool TryTransitions(std::size_t layerIndex, float before, float after);
    void StartTransition(LayerRuntime& layer, const AnimatorTransition& transition);
    void CollectEvents(const AnimationClip& clip, float before, float after, bool loop, bool fresh);
    void AddRootMotion(const AnimationClip& clip, float before, float after, bool loop, float weight);
    void SamplePose();
    void BlendLayer(float layerWeight);
    static float FadeOf(const LayerRuntime& runtime);
    void SampleMotions(const std::vector<Motion>& motions, float normalizedTime, bool loop, float weight);
    void WritePose();
    void ApplyRootMotionStep();
    /// Whether a component of the object takes root motion (OnAnimatorMove); looked up again only
    /// after the object's components changed.
    bool HasMoveHandler();
    void FireEvents();
    /// Copies the object's components to `_receivers` before hooks run: a hook may add or remove
    /// components. Kept between frames, so it allocates only when it grows.
    void SnapshotReceivers();
    AnimatorStateInfo MakeInfo(std::size_t layer, const Playback& playback) const;

    std::shared_ptr<AnimatorController> _controller;
    AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
    bool _applyRootMotion = false;
    float _speed = 1;
    Ref<Transform> _leftFoot;
    Ref<Transform> _rightFoot;

    const AnimatorController* _bound = nullptr;
    std::vector<float> _values;  // parameter values
    std::vector<LayerRuntime> _layers;
    std::vector<Target> _targets;
    std::vector<float> _pose;  // 4 floats per binding
    std::vector<float> _layerPose;
    std::vector<float> _layerWeight;
    std::vector<PendingEvent> _events;
    std::vector<PendingEvent> _firing;   // FireEvents' storage between calls
    std::vector<Component*> _receivers;  // see SnapshotReceivers
    std::vector<Motion> _scratch;
    std::vector<Motion> _advanceScratch;
    mutable std::unordered_set<int> _warned;
    Vector3 _rootPosition;  // root motion of this update in the object's frame
    Quaternion _rootRotation;
    float _rootWeight = 0;
    Vector3 _deltaPosition;
    Quaternion _deltaRotation;
    std::uint64_t _moveHandlerVersion = ~std::uint64_t{0};  // none looked up yet
    bool _hasMoveHandler = false;
    bool _targetsBound = false;
    bool _registered = false;
};

}  // namespace engine
