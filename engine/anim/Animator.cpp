/*
 * Plays a controller's layered state machine on a game object. Advance is the update step: it
 * moves each layer's playback forward, gathering events and root motion on the way, then samples
 * the layers into one pose, writes it to the bound objects, applies root motion and finally fires
 * the events. Parameters live as floats in `_values` and steer transitions, blends and speeds.
 * Runtime arrays belong to the controller in `_bound` and are rebuilt when `_controller` differs,
 * while target objects are looked up on the first Advance after that. Handlers run near the end
 * because they may change this state.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/anim/AnimatedGraphic.h"
#include "engine/anim/detail/AnimatorSystem.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Loop passes one update may cross; beyond it a huge step on a tiny clip would stall the frame.
constexpr int MaxCrossings = 100;

// Quaternions summed for a weighted blend point the same way as `reference`.
void AddAligned(float* sum, const Quaternion& q, const float* reference, float weight) {
    // q and -q are the same rotation, yet summed as they are they would cancel out. The dot
    // product is taken before `sum` changes, so `reference` may be `sum` itself, as some callers
    // pass it.
    const float dot = q.x * reference[0] + q.y * reference[1] + q.z * reference[2] + q.w * reference[3];
    const float sign = dot < 0 ? -weight : weight;
    sum[0] += q.x * sign;
    sum[1] += q.y * sign;
    sum[2] += q.z * sign;
    sum[3] += q.w * sign;
}

// A weighted sum of quaternions is not of unit length; normalising it gives the blended rotation
// whatever the weights added up to.
Quaternion ToQuaternion(const float* v) {
    return Quaternion(v[0], v[1], v[2], v[3]).Normalized();
}

// Number of k >= 0 with from < k * length + at <= to (from <= ... when `closed`).
int LoopCrossings(double from, double to, double at, double length, bool closed) {
    // For an exit time of 0.75 and length 1, a step from 0.7 to 0.8 gives hi = 0 and lo = 0, one
    // crossing. A step from 0.8 to 1.7 gives hi = 0 and lo = 1, none. Leaving out `from` keeps two
    // adjoining steps from both counting the same point.
    const double hi = std::floor((to - at) / length);
    double lo = closed ? std::ceil((from - at) / length) : std::floor((from - at) / length) + 1;
    lo = std::max(lo, 0.0);
    return hi < lo ? 0 : static_cast<int>(std::min(hi - lo + 1, static_cast<double>(MaxCrossings)));
}

// The step is expressed in the frame of the pose reached so far, so position must be updated
// before rotation takes in the step's turn.
void Compose(Vector3& position, Quaternion& rotation, Vector3 stepPosition, Quaternion stepRotation) {
    position = position + rotation * stepPosition;
    rotation = (rotation * stepRotation).Normalized();
}

}  // namespace

// Where one state's playback stands. normalizedTime counts lengths played and keeps growing past
// 1, so 2.25 is a quarter into the third loop; it is a double to keep small steps precise on long
// runs. A state of -1 means none.
struct Animator::Playback {
    int state = -1;
    double normalizedTime = 0;
    bool fresh = true;  // not advanced since it began: events at its start time still fire
};

// One layer's progress. `next`, `elapsed` and `duration` have meaning only while inTransition is
// set. The weight of layer 0 is stored but treated as 1.
struct Animator::LayerRuntime {
    Playback current;
    Playback next;
    bool inTransition = false;
    float elapsed = 0;
    float duration = 0;
    float weight = 1;
};

// One entry per controller binding, at the same index. Entry b owns the four floats from b * 4 in
// the pose arrays; rotations are kept there as quaternions, not as the clip's Euler angles.
struct Animator::Target {
    Ref<GameObject> object;
    Ref<IAnimatedGraphic> graphic;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    float defaults[4] = {0, 0, 0, 1};
};

// A clip and its share in a state's blend. The pointer is borrowed from the controller's states,
// so it must not outlive the controller.
struct Animator::Motion {
    const AnimationClip* clip = nullptr;
    float weight = 0;
};

// Points into a clip's event list. Advance holds the controller until firing is over, which keeps
// the clips of its states alive even when a handler swaps it.
struct Animator::PendingEvent {
    const AnimationEvent* event = nullptr;
};

// How far a cross-fade has come, 0..1.
float Animator::FadeOf(const LayerRuntime& runtime) {
    // A duration of 0 counts as finished, which also avoids dividing by it.
    return runtime.duration > 0 ? std::min(1.0f, runtime.elapsed / runtime.duration) : 1.0f;
}

Animator::Animator() = default;

Animator::~Animator() {
    // OnDisable normally clears the flag. If it is still set, the system has to forget this
    // object, unless the engine itself is already gone.
    if (_registered) {
        if (Engine* engine = Engine::CurrentOrNull()) {
            engine->GetService<detail::AnimatorSystem>().Remove(*this);
        }
    }
}

void Animator::Reflect(TypeBuilder<Animator>& type) {
    type.Field("_controller", &Animator::_controller)
        .Field("_updateMode", &Animator::_updateMode)
        .Field("_applyRootMotion", &Animator::_applyRootMotion)
        .Field("_speed", &Animator::_speed)
        .Field("_leftFoot", &Animator::_leftFoot)
        .Field("_rightFoot", &Animator::_rightFoot);
}

void Animator::Awake() {
    ResetRuntime();
}

void Animator::OnEnable() {
    Engine::Current().GetService<detail::AnimatorSystem>().Add(*this);
    _registered = true;
}

void Animator::OnDisable() {
    Engine::Current().GetService<detail::AnimatorSystem>().Remove(*this);
    _registered = false;
}

// Parameters, states and layer weights start over even when the same controller is passed again.
// Objects are bound later, in the next Advance.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    _controller = std::move(controller);
    ResetRuntime();
}

void Animator::ResetRuntime() {
    // `_bound` records which controller the arrays below were built for; EnsureRuntime compares
    // against it.
    _bound = _controller.get();
    _values.clear();
    _layers.clear();
    _targetsBound = false;
    if (_bound == nullptr) {
        return;
    }
    for (const AnimatorParameter& p : _bound->Parameters()) {
        // Triggers start unset whatever default the controller gives them.
        _values.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultFloat);
    }
    for (const AnimatorLayer& layer : _bound->Layers()) {
        LayerRuntime runtime;
        runtime.current.state = layer.defaultState;
        runtime.weight = layer.defaultWeight;
        _layers.push_back(runtime);
    }
}

void Animator::Rebind() {
    // Set even if some paths turn out to be missing, so those are logged once per binding instead
    // of being searched again in each update.
    _targetsBound = true;
    _targets.clear();
    // Room for a few events per update and for the object's components, so that the first events
    // of a race do not grow these lists.
    constexpr std::size_t EventsPerUpdate = 8;
    _events.reserve(EventsPerUpdate);
    _firing.reserve(EventsPerUpdate);
    _receivers.reserve(GetGameObject().Components().size() + 2);
    if (_bound == nullptr) {
        return;
    }
    for (const AnimatorBinding& binding : _bound->Bindings()) {
        Target target;
        target.property = binding.property;
        GameObject* object =
            binding.path.empty() ? &GetGameObject() : GetGameObject().FindChild(binding.path);
        if (object == nullptr) {
            Log::Warning(Describe() + ": no object at '" + binding.path + "' to animate");
        } else {
            BindTarget(target, *object);
        }
        // A target without an object is still added, because track bindings are indices into this
        // list; WritePose skips it.
        _targets.push_back(target);
    }
    // Four floats for each target whatever its property, so that a slot is found by b * 4 without
    // an offset table.
    const std::size_t floats = _targets.size() * 4;
    _pose.assign(floats, 0.0f);
    _layerPose.assign(floats, 0.0f);
    _layerWeight.assign(_targets.size(), 0.0f);
}

// What nothing animates right now keeps the value the object had when the animator bound it.
void Animator::BindTarget(Target& target, GameObject& object) {
    target.object = Ref<GameObject>(&object);
    for (const auto& component : object.Components()) {
        if (auto* graphic = dynamic_cast<IAnimatedGraphic*>(component.get())) {
            target.graphic = Ref<IAnimatedGraphic>(graphic, component.get());
            break;
        }
    }
    const Transform& t = object.GetTransform();
    const auto copy3 = [&](Vector3 v) {
        target.defaults[0] = v.x;
        target.defaults[1] = v.y;
        target.defaults[2] = v.z;
    };
    switch (target.property) {
        case AnimatedProperty::LocalPosition:
            copy3(t.LocalPosition());
            break;
        case AnimatedProperty::LocalRotation: {
            const Quaternion q = t.LocalRotation();
            // Relies on x, y, z and w lying next to each other in Quaternion, in that order. Color
            // is copied the same way from r.
            std::copy_n(&q.x, 4, target.defaults);
            break;
        }
        case AnimatedProperty::LocalScale:
            copy3(t.LocalScale());
            break;
        case AnimatedProperty::Active:
            target.defaults[0] = object.ActiveSelf() ? 1.0f : 0.0f;
            break;
        case AnimatedProperty::Color: {
            const Color c = target.graphic ? target.graphic->AnimatedColor() : Color::White();
            std::copy_n(&c.r, 4, target.defaults);
            break;
        }
        case AnimatedProperty::UiScale:
            copy3(target.graphic ? target.graphic->AnimatedScale() : t.LocalScale());
            break;
    }
}

// ---- parameters ----

void Animator::EnsureRuntime() const {
    // `_controller` is also a reflected field, so it can change without SetController. Const
    // getters need the rebuilt arrays as well, hence the const_cast.
    if (_bound != _controller.get()) {
        const_cast<Animator*>(this)->ResetRuntime();
    }
}

// Finds a parameter by hash and requires the type to match, so SetFloat on a Bool is refused. A
// failed lookup gives -1 and is logged once per hash, whichever operation came first, to keep a
// call made each frame from flooding the log.
int Animator::ParameterIndex(int hash, AnimatorParameterType type, const char* operation) const {
    EnsureRuntime();
    const int index = _bound != nullptr ? _bound->FindParameter(hash) : -1;
    if (index >= 0 && _bound->Parameters()[static_cast<std::size_t>(index)].type == type) {
        return index;
    }
    if (_warned.insert(hash).second) {
        Log::Warning(Describe() + ": " + operation + ": the controller has no parameter of that kind (hash " +
                     std::to_string(hash) + ")");
    }
    return -1;
}

// Looks at the hash alone, with no type check and no warning, so it suits probing for optional
// parameters.
bool Animator::HasParameter(int hash) const {
    return _controller && _controller->FindParameter(hash) >= 0;
}

// Like the other setters, it stores the value as a float and then raises ParameterWritten, even if
// the value did not change. An unknown parameter leaves both undone.
void Animator::SetBool(int hash, bool value) {
    if (const int i = ParameterIndex(hash, AnimatorParameterType::Bool, "SetBool"); i >= 0) {
        _values[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
        ParameterWritten.Raise(hash);
    }
}

void Animator::SetFloat(int hash, float value) {
    if (const int i = ParameterIndex(hash, AnimatorParameterType::Float, "SetFloat"); i >= 0) {
        _values[static_cast<std::size_t>(i)] = value;
        ParameterWritten.Raise(hash);
    }
}

void Animator::SetInteger(int hash, int value) {
    if (const int i = ParameterIndex(hash, AnimatorParameterType::Int, "SetInteger"); i >= 0) {
        // A float holds whole numbers exactly up to 16777216 in magnitude.
        _values[static_cast<std::size_t>(i)] = static_cast<float>(value);
        ParameterWritten.Raise(hash);
    }
}

// The trigger stays set until a transition with a condition on it starts or ResetTrigger clears
// it. Setting it twice before that counts once.
void Animator::SetTrigger(int hash) {
    if (const int i = ParameterIndex(hash, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) {
        _values[static_cast<std::size_t>(i)] = 1.0f;
        ParameterWritten.Raise(hash);
    }
}

void Animator::ResetTrigger(int hash) {
    if (const int i = ParameterIndex(hash, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) {
        _values[static_cast<std::size_t>(i)] = 0.0f;
        ParameterWritten.Raise(hash);
    }
}

bool Animator::GetBool(int hash) const {
    const int i = ParameterIndex(hash, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}

bool Animator::GetTrigger(int hash) const {
    const int i = ParameterIndex(hash, AnimatorParameterType::Trigger, "GetTrigger");
    return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}

float Animator::GetFloat(int hash) const {
    const int i = ParameterIndex(hash, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? _values[static_cast<std::size_t>(i)] : 0.0f;
}

int Animator::GetInteger(int hash) const {
    const int i = ParameterIndex(hash, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? static_cast<int>(_values[static_cast<std::size_t>(i)]) : 0;
}

// ---- states and layers ----

int Animator::LayerCount() const {
    return _controller ? static_cast<int>(_controller->Layers().size()) : 0;
}

// If several layers have the state, the lowest layer wins.
int Animator::FindLayerOfState(int stateHash) const {
    for (int layer = 0; layer < LayerCount(); ++layer) {
        if (_controller->FindState(layer, stateHash) >= 0) {
            return layer;
        }
    }
    return -1;
}

// A negative layer searches for the state. The state starts at once, dropping a cross-fade in
// progress, but the pose does not change until the next Advance. Negative start times become 0,
// and the fresh flag lets events exactly at the start time fire.
void Animator::Play(int stateHash, int layer, float normalizedTime) {
    EnsureRuntime();
    const int target = layer < 0 ? FindLayerOfState(stateHash) : layer;
    const int state = _bound != nullptr ? _bound->FindState(target, stateHash) : -1;
    if (state < 0) {
        Log::Warning(Describe() + ": Play: no state with hash " + std::to_string(stateHash) +
                     (layer < 0 ? "" : " on layer " + std::to_string(layer)));
        return;
    }
    LayerRuntime& runtime = _layers[static_cast<std::size_t>(target)];
    runtime.current = Playback{state, std::max(0.0f, normalizedTime), true};
    runtime.inTransition = false;
}

float Animator::GetLayerWeight(int layer) const {
    EnsureRuntime();
    if (layer < 0 || layer >= static_cast<int>(_layers.size())) {
        throw ArgumentOutOfRangeError("layer");
    }
    // The base layer always counts in full, as in SamplePose, so a weight stored for it has no
    // effect.
    return layer == 0 ? 1.0f : _layers[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureRuntime();
    if (layer < 0 || layer >= static_cast<int>(_layers.size())) {
        throw ArgumentOutOfRangeError("layer");
    }
    _layers[static_cast<std::size_t>(layer)].weight = Mathf::Clamp01(weight);
}

AnimatorStateInfo Animator::MakeInfo(std::size_t layer, const Playback& playback) const {
    AnimatorStateInfo info;
    if (playback.state < 0) {
        return info;
    }
    const AnimatorState& state = _bound->Layers()[layer].states[static_cast<std::size_t>(playback.state)];
    // A local list, so that a query does not disturb the scratch lists used by the update. The
    // reported length follows the current blend parameters and can change while the state plays.
    std::vector<Motion> motions;
    CollectMotions(state, motions);
    info.nameHash = state.hash;
    info.normalizedTime = static_cast<float>(playback.normalizedTime);
    info.length = MotionLength(motions);
    info.loop = state.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    EnsureRuntime();
    if (layer < 0 || layer >= static_cast<int>(_layers.size())) {
        throw ArgumentOutOfRangeError("layer");
    }
    return MakeInfo(static_cast<std::size_t>(layer), _layers[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    EnsureRuntime();
    if (layer < 0 || layer >= static_cast<int>(_layers.size())) {
        throw ArgumentOutOfRangeError("layer");
    }
    const LayerRuntime& runtime = _layers[static_cast<std::size_t>(layer)];
    return runtime.inTransition ? MakeInfo(static_cast<std::size_t>(layer), runtime.next)
                                : AnimatorStateInfo{};
}

// An invalid layer simply gives false, whereas the state queries above throw.
bool Animator::IsInTransition(int layer) const {
    EnsureRuntime();
    return layer >= 0 && layer < static_cast<int>(_layers.size()) &&
           _layers[static_cast<std::size_t>(layer)].inTransition;
}

void Animator::SetSpeed(float speed) {
    // The negated comparison also catches NaN. An infinite speed would push the playback time to
    // infinity.
    if (!(speed >= 0) || !std::isfinite(speed)) {
        throw ArgumentOutOfRangeError("speed");
    }
    _speed = speed;
}

void Animator::SetUpdateMode(AnimatorUpdateMode mode) {
    _updateMode = mode;
}

// The midpoint of the feet when both are set and still exist, otherwise the object's own position.
Vector3 Animator::PivotPosition() const {
    const Transform* left = _leftFoot.Get();
    const Transform* right = _rightFoot.Get();
    if (left != nullptr && right != nullptr) {
        return (left->Position() + right->Position()) * 0.5f;
    }
    return GetTransform().Position();
}

// ---- motions ----

void Animator::CollectMotions(const AnimatorState& state, std::vector<Motion>& out) const {
    // Fills `out` with the state's clips and their weights, which add up to 1 for a clip or a
    // blend. A clip state without a clip leaves the list empty. Blends read the current parameter
    // values, so the result can differ between two calls with a parameter write in between.
    out.clear();
    if (state.kind == MotionKind::Clip) {
        if (state.clip) {
            out.push_back({state.clip.get(), 1.0f});
        }
        return;
    }
    const auto& children = state.children;
    const float x = _values[static_cast<std::size_t>(state.blendParameterX)];
    if (state.kind == MotionKind::Blend1D) {
        // Piecewise linear between neighbouring thresholds; the ends hold outside them.
        std::size_t hi = 0;
        // Finds the first threshold not below x, which needs them in ascending order. With
        // thresholds 0, 2 and 6 and x = 3, hi is 2 and t = (3 - 2) / 4 = 0.25, so the weights are
        // 0, 0.75 and 0.25.
        while (hi < children.size() && children[hi].threshold < x) {
            ++hi;
        }
        // Children without influence are listed too, with weight 0, to keep `out` parallel to
        // `children`; later steps skip them.
        for (std::size_t i = 0; i < children.size(); ++i) {
            out.push_back({children[i].clip.get(), 0.0f});
        }
        if (hi == 0 || hi == children.size()) {
            out[hi == 0 ? 0 : children.size() - 1].weight = 1.0f;
            return;
        }
        const float t =
            (x - children[hi - 1].threshold) / (children[hi].threshold - children[hi - 1].threshold);
        out[hi - 1].weight = 1.0f - t;
        out[hi].weight = t;
        return;
    }
    // 2D freeform (gradient bands): each motion's influence falls off towards each other motion.
    const Vector2 p{x, _values[static_cast<std::size_t>(state.blendParameterY)]};
    float total = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        float influence = 1.0f;
        const Vector2 pi = children[i].position;
        for (std::size_t j = 0; j < children.size() && influence > 0; ++j) {
            if (j == i) {
                continue;
            }
            const Vector2 d{children[j].position.x - pi.x, children[j].position.y - pi.y};
            const float lengthSq = d.x * d.x + d.y * d.y;
            // Two motions at the same position have no direction between them and would divide by
            // zero, so they do not reduce each other.
            if (lengthSq <= 0) {
                continue;
            }
            // How far p has moved from this motion towards the other: 0 at this one, 1 at the
            // other. With motions at (0, 0) and (2, 0) and p = (0.5, 0), the first gets 1 - 0.25 =
            // 0.75 and the second 1 - 0.75 = 0.25. The strongest neighbour decides, by the
            // minimum.
            const float along = ((p.x - pi.x) * d.x + (p.y - pi.y) * d.y) / lengthSq;
            influence = std::min(influence, 1.0f - along);
        }
        influence = std::max(influence, 0.0f);
        out.push_back({children[i].clip.get(), influence});
        total += influence;
    }
    for (Motion& m : out) {
        // The influences need not add up to 1, so they are scaled. If none is left, the motions
        // share equally.
        m.weight = total > 0 ? m.weight / total : 1.0f / static_cast<float>(out.size());
    }
}

// Blended clips run on one normalised time, so they stay in step and the cycle length is their
// weighted mean: 0.75 of a 1 s clip and 0.25 of a 2 s clip give 1.25 s.
float Animator::MotionLength(const std::vector<Motion>& motions) const {
    float length = 0;
    for (const Motion& m : motions) {
        length += m.weight * m.clip->Length();
    }
    return length > 0 ? length : 1.0f;  // empty states count normalised time in seconds
}

// ---- update ----

void Animator::Advance(float deltaTime) {
    EnsureRuntime();
    if (_bound == nullptr) {
        return;
    }
    if (!_targetsBound) {
        Rebind();
    }
    const std::shared_ptr<AnimatorController> keep = _controller;  // events may swap controllers
    _events.clear();
    _rootPosition = Vector3::Zero();
    // An all-zero sum, not the identity, because AddRootMotion adds weighted quaternions to it.
    // ApplyRootMotionStep fills up missing weight later.
    _rootRotation = Quaternion(0, 0, 0, 0);
    _rootWeight = 0;
    for (std::size_t i = 0; i < _layers.size(); ++i) {
        UpdateLayer(i, deltaTime);
    }
    // Layers must have advanced first, since sampling reads their new times and fades. The pose is
    // complete before user code runs in the last two steps, because a handler may call Play or
    // SetController and so change the arrays sampling walks through.
    SamplePose();
    WritePose();
    ApplyRootMotionStep();
    FireEvents();
}

void Animator::UpdateLayer(std::size_t index, float deltaTime) {
    const AnimatorLayer& layer = _bound->Layers()[index];
    LayerRuntime& runtime = _layers[index];
    const bool rootLayer = index == 0;
    float fade = 0;
    if (runtime.inTransition) {
        // The fade runs at the animator's speed, not at that of either state, so at speed 2 a 0.4
        // s fade takes 0.2 s.
        runtime.elapsed += deltaTime * _speed;
        fade = FadeOf(runtime);
    }
    // Kept for the exit-time test, which needs the whole range this step covered.
    const double before = runtime.current.normalizedTime;
    AdvancePlayback(layer, runtime.current, deltaTime, 1.0f - fade, rootLayer);
    if (runtime.inTransition) {
        AdvancePlayback(layer, runtime.next, deltaTime, fade, rootLayer);
        // On this last step `next` already had the full weight and the old state none, so the
        // handover causes no jump.
        if (fade >= 1.0f) {
            runtime.current = runtime.next;
            runtime.inTransition = false;
        }
        // Transitions are not tried while a fade runs, nor on the update that ends it. Triggers
        // set meanwhile stay set until a later update looks at them.
        return;
    }
    TryTransitions(index, static_cast<float>(before), static_cast<float>(runtime.current.normalizedTime));
}

void Animator::AdvancePlayback(const AnimatorLayer& layer, Playback& playback, float deltaTime, float weight,
                               bool rootLayer) {
    const AnimatorState& state = layer.states[static_cast<std::size_t>(playback.state)];
    std::vector<Motion>& motions = _advanceScratch;
    CollectMotions(state, motions);
    float speed = _speed * state.speed;
    if (state.speedParameter >= 0) {
        // A negative parameter counts as 0 and pauses the state instead of reversing it.
        speed *= std::max(0.0f, _values[static_cast<std::size_t>(state.speedParameter)]);
    }
    const double before = playback.normalizedTime;
    // Seconds become a fraction of the blended length: 0.1 s at speed 2 with a length of 0.8 s
    // adds 0.25.
    const double after = before + static_cast<double>(deltaTime * speed) / MotionLength(motions);
    for (const Motion& m : motions) {
        const float w = weight * m.weight;
        // A clip that contributes nothing to the pose fires no events and moves nothing. During a
        // fade both states may have weight, so events of both can fire.
        if (w <= 0) {
            continue;
        }
        CollectEvents(*m.clip, static_cast<float>(before), static_cast<float>(after), state.loop,
                      playback.fresh);
        if (rootLayer) {
            AddRootMotion(*m.clip, static_cast<float>(before), static_cast<float>(after), state.loop, w);
        }
    }
    playback.normalizedTime = after;
    // Cleared after the loop, so that each clip of a blend sees the same flag on the first step.
    playback.fresh = false;
}

bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    // The conditions are joined by "and"; a transition without conditions holds at once.
    for (const AnimatorCondition& c : transition.conditions) {
        const float v = _values[static_cast<std::size_t>(c.parameter)];
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If:
                holds = v != 0.0f;
                break;
            case ConditionMode::IfNot:
                holds = v == 0.0f;
                break;
            case ConditionMode::Greater:
                holds = v > c.threshold;
                break;
            case ConditionMode::Less:
                holds = v < c.threshold;
                break;
            case ConditionMode::Equals:
                // Equality is tested against a whole number, as suits integers stored as floats: a
                // threshold of 1.9 matches the value 2.
                holds = v == std::round(c.threshold);
                break;
            case ConditionMode::NotEqual:
                holds = v != std::round(c.threshold);
                break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& transition, const AnimatorState& state, float before,
                               float after) const {
    if (!transition.hasExitTime) {
        return true;
    }
    // Time keeps counting after the end or across loops, so the test stays true once passed and
    // the conditions may come true later. An exit time of 2.5 on a looping state means two and a
    // half loops.
    if (!state.loop || transition.exitTime >= 1.0f) {
        return after >= transition.exitTime;
    }
    // Below 1 on a looping state: reached once per loop, on the update that passes it.
    return LoopCrossings(before, after, transition.exitTime, 1.0, false) > 0;
}

// Starts at most one transition, the first in list order that qualifies. Those from any state go
// before the state's own and ignore exit times.
bool Animator::TryTransitions(std::size_t layerIndex, float before, float after) {
    const AnimatorLayer& layer = _bound->Layers()[layerIndex];
    LayerRuntime& runtime = _layers[layerIndex];
    const AnimatorState& state = layer.states[static_cast<std::size_t>(runtime.current.state)];
    for (const AnimatorTransition& t : layer.anyStateTransitions) {
        // Without the self check, a condition that stays true would restart the target state again
        // and again.
        if ((t.target != runtime.current.state || t.canTransitionToSelf) && ConditionsHold(t)) {
            StartTransition(runtime, t);
            return true;
        }
    }
    for (const AnimatorTransition& t : state.transitions) {
        if (ExitTimeReached(t, state, before, after) && ConditionsHold(t)) {
            StartTransition(runtime, t);
            return true;
        }
    }
    return false;
}

void Animator::StartTransition(LayerRuntime& runtime, const AnimatorTransition& transition) {
    // The transition that uses a trigger consumes it.
    for (const AnimatorCondition& c : transition.conditions) {
        // Parameters of other kinds keep their values; a Bool goes on holding after the transition
        // has started.
        if (_bound->Parameters()[static_cast<std::size_t>(c.parameter)].type ==
            AnimatorParameterType::Trigger) {
            _values[static_cast<std::size_t>(c.parameter)] = 0.0f;
        }
    }
    const Playback target{transition.target, transition.offset, true};
    // With no duration the new state replaces the current one directly, and the pose sampled later
    // in this same update already shows it.
    if (transition.duration <= 0) {
        runtime.current = target;
        runtime.inTransition = false;
        return;
    }
    // The old state stays in `current` and keeps playing while it fades out.
    runtime.next = target;
    runtime.inTransition = true;
    runtime.elapsed = 0;
    runtime.duration = transition.duration;
}

void Animator::CollectEvents(const AnimationClip& clip, float before, float after, bool loop, bool fresh) {
    const double length = clip.Length();
    const double from = static_cast<double>(before) * length;
    const double to = static_cast<double>(after) * length;
    // The range leaves out its start and includes its end, so an event at 0.5 fires in the step
    // 0.2 to 0.5 and not again in 0.5 to 0.8. A fresh playback includes its start, otherwise
    // events at time 0 would be missed.
    const auto crossed = [&](double at) { return (at > from || (fresh && at == from)) && at <= to; };
    // A state that does not loop keeps counting past the end, where its events lie behind `from`,
    // so they fire once.
    if (!loop) {
        for (const AnimationEvent& event : clip.Events()) {
            if (from <= length && crossed(event.time)) {
                _events.push_back({&event});
            }
        }
        return;
    }
    // Pass by pass, so that events fire in time order however many loops one step covers.
    const double first = std::max(0.0, std::floor(from / length));
    // Passes beyond the cap are dropped, and their events do not fire later.
    const double last = std::min(std::floor(to / length), first + MaxCrossings);
    for (double pass = first; pass <= last; ++pass) {
        for (const AnimationEvent& event : clip.Events()) {
            if (crossed(pass * length + event.time)) {
                _events.push_back({&event});
            }
        }
    }
}

// Adds the clip's motion over this step to the weighted sums that ApplyRootMotionStep uses.
void Animator::AddRootMotion(const AnimationClip& clip, float before, float after, bool loop, float weight) {
    if (!clip.HasRootMotion()) {
        return;
    }
    const double length = clip.Length();
    double from = static_cast<double>(before) * length;
    double to = static_cast<double>(after) * length;
    Vector3 position;
    Quaternion rotation;
    if (!loop) {
        // Past the end both times clamp to the length, so a finished clip no longer moves the
        // object.
        clip.RootDelta(static_cast<float>(std::min(from, length)), static_cast<float>(std::min(to, length)),
                       position, rotation);
    } else {
        const double loopFrom = std::floor(from / length);
        const double loopTo = std::floor(to / length);
        // The loop numbers come off so that both times lie within the clip, as RootDelta requires.
        from -= loopFrom * length;
        to -= loopTo * length;
        if (loopFrom == loopTo) {
            clip.RootDelta(static_cast<float>(from), static_cast<float>(to), position, rotation);
        } else {
            // The rest of this pass, any whole passes, then the start of the last one.
            clip.RootDelta(static_cast<float>(from), static_cast<float>(length), position, rotation);
            Vector3 p;
            Quaternion q;
            clip.RootDelta(0, static_cast<float>(length), p, q);
            // A step from 0.75 to 3.25 loops consists of the last 0.25 of pass 0, 3 - 0 - 1 = 2
            // whole passes and the first 0.25 of pass 3. The pieces are composed in that order,
            // because each one starts from the heading the previous one left.
            const int whole =
                static_cast<int>(std::min(loopTo - loopFrom - 1, static_cast<double>(MaxCrossings)));
            for (int i = 0; i < whole; ++i) {
                Compose(position, rotation, p, q);
            }
            clip.RootDelta(0, static_cast<float>(to), p, q);
            Compose(position, rotation, p, q);
        }
    }
    _rootPosition += position * weight;
    // Aligning with the identity adds each turn by its short way round.
    const float identity[4] = {0, 0, 0, 1};
    AddAligned(&_rootRotation.x, rotation, identity, weight);
    _rootWeight += weight;
}

// ---- pose ----

void Animator::SamplePose() {
    const std::size_t count = _targets.size();
    for (std::size_t b = 0; b < count; ++b) {
        // Starts from the values captured at binding, not from the objects' present ones, which
        // hold the previous pose and would feed back into partial blends.
        std::copy_n(_targets[b].defaults, 4, &_pose[b * 4]);
    }
    for (std::size_t l = 0; l < _layers.size(); ++l) {
        const LayerRuntime& runtime = _layers[l];
        const float layerWeight = l == 0 ? 1.0f : runtime.weight;
        if (layerWeight <= 0) {
            continue;
        }
        // The sums belong to one layer at a time and must not carry over from the layer below.
        std::fill(_layerPose.begin(), _layerPose.end(), 0.0f);
        std::fill(_layerWeight.begin(), _layerWeight.end(), 0.0f);
        const AnimatorLayer& layer = _bound->Layers()[l];
        const float fade = runtime.inTransition ? FadeOf(runtime) : 0.0f;
        const AnimatorState& current = layer.states[static_cast<std::size_t>(runtime.current.state)];
        CollectMotions(current, _scratch);
        // The two sides of a fade use weights 1 - fade and fade, so a track present in both ends
        // up fully covered.
        SampleMotions(_scratch, static_cast<float>(runtime.current.normalizedTime), current.loop,
                      1.0f - fade);
        if (runtime.inTransition) {
            const AnimatorState& next = layer.states[static_cast<std::size_t>(runtime.next.state)];
            CollectMotions(next, _scratch);
            SampleMotions(_scratch, static_cast<float>(runtime.next.normalizedTime), next.loop, fade);
        }
        BlendLayer(layerWeight);
    }
}

// Whatever this layer leaves uncovered keeps the pose below it; then it overrides by weight.
void Animator::BlendLayer(float layerWeight) {
    // Relies on `_pose` holding the result of the lower layers, so layers must be blended in
    // ascending order.
    for (std::size_t b = 0; b < _targets.size(); ++b) {
        const float covered = _layerWeight[b];
        if (covered <= 0) {
            continue;
        }
        float* below = &_pose[b * 4];
        float* mine = &_layerPose[b * 4];
        if (_targets[b].property != AnimatedProperty::LocalRotation) {
            for (int c = 0; c < 4; ++c) {
                // The sums already include their weights. For a value of 10 covered by 0.6, mine
                // is 6; with 5 below, value is 6 + 5 * 0.4 = 8, and a layer weight of 0.5 moves
                // the pose from 5 to 6.5.
                const float value = mine[c] + below[c] * (1.0f - std::min(covered, 1.0f));
                below[c] += (value - below[c]) * layerWeight;
            }
            continue;
        }
        if (covered >= 1 && layerWeight >= 1) {  // the common case: this layer owns the bone
            const Quaternion q = ToQuaternion(mine);
            std::copy_n(&q.x, 4, below);
            continue;
        }
        if (covered < 1) {
            // Fills the uncovered share with the rotation below, turned to the same sign as the
            // sum. This must come before the Lerp, whose weight expresses only the layer's own
            // strength.
            AddAligned(mine, ToQuaternion(below), mine, 1.0f - covered);
        }
        const Quaternion blended = Quaternion::Lerp(ToQuaternion(below), ToQuaternion(mine), layerWeight);
        std::copy_n(&blended.x, 4, below);
    }
}

void Animator::SampleMotions(const std::vector<Motion>& motions, float normalizedTime, bool loop,
                             float weight) {
    float sample[4];
    for (const Motion& m : motions) {
        const float w = weight * m.weight;
        if (w <= 0) {
            continue;
        }
        const float length = m.clip->Length();
        // Looping wraps 2.25 to 0.25; otherwise the clip holds its last pose from 1 on.
        const float phase =
            loop ? normalizedTime - std::floor(normalizedTime) : std::min(normalizedTime, 1.0f);
        const float time = phase * length;
        // Parallel to the clip's tracks: entry t is the target index for track t, shared by the
        // clips that animate the same property of the same object.
        const std::vector<int>& bindings = _bound->TrackBindings(m.clip);
        const auto& tracks = m.clip->Tracks();
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const std::size_t b = static_cast<std::size_t>(bindings[t]);
            float* sum = &_layerPose[b * 4];
            tracks[t].Sample(time, sample);
            if (tracks[t].property == AnimatedProperty::LocalRotation) {
                // Euler angles of different clips cannot be averaged sensibly, so each sample
                // becomes a quaternion before it is weighted.
                const Quaternion q = Quaternion::Euler(sample[0], sample[1], sample[2]);
                // The sum is still zero for the first contribution and gives no direction, so that
                // one aligns with the pose below and later ones with the sum.
                const float* reference = _layerWeight[b] > 0 ? sum : &_pose[b * 4];
                AddAligned(sum, q, reference, w);
            } else {
                for (int c = 0; c < tracks[t].Channels(); ++c) {
                    sum[c] += sample[c] * w;
                }
            }
            // Coverage is counted per target, since a clip may lack a track that another clip in
            // the blend has; BlendLayer fills the gap.
            _layerWeight[b] += w;
        }
    }
}

void Animator::WritePose() {
    for (std::size_t b = 0; b < _targets.size(); ++b) {
        const Target& target = _targets[b];
        GameObject* object = target.object.Get();
        // The object was not found at binding or no longer exists.
        if (object == nullptr) {
            continue;
        }
        const float* v = &_pose[b * 4];
        Transform& transform = object->GetTransform();
        switch (target.property) {
            case AnimatedProperty::LocalPosition:
                transform.SetLocalPosition({v[0], v[1], v[2]});
                break;
            case AnimatedProperty::LocalRotation:  // SamplePose left it normalised
                transform.SetLocalRotation(Quaternion(v[0], v[1], v[2], v[3]));
                break;
            case AnimatedProperty::LocalScale:
                transform.SetLocalScale({v[0], v[1], v[2]});
                break;
            case AnimatedProperty::Active:
                // The object is switched only when the state changes, not in each update.
                if ((v[0] >= 0.5f) != object->ActiveSelf()) {
                    object->SetActive(v[0] >= 0.5f);
                }
                break;
            case AnimatedProperty::Color:
                if (IAnimatedGraphic* graphic = target.graphic.Get()) {
                    graphic->SetAnimatedColor({v[0], v[1], v[2], v[3]});
                }
                break;
            case AnimatedProperty::UiScale:
                if (IAnimatedGraphic* graphic = target.graphic.Get()) {
                    graphic->SetAnimatedScale({v[0], v[1], v[2]});
                } else {
                    transform.SetLocalScale({v[0], v[1], v[2]});
                }
                break;
        }
    }
}

// ---- root motion and events ----

void Animator::ApplyRootMotionStep() {
    // Layer 0 drives root motion; a partial blend (an empty state fading) counts the rest as still.
    if (_rootWeight < 1) {
        // The missing share goes in as identity: with a weight of 0.6, w gains 0.4 and the turn
        // shrinks accordingly. Position needs no such step, since missing weight adds zero.
        _rootRotation.w += 1.0f - _rootWeight;
    }
    // Read after WritePose, so a track that rotates the animator's own object is already included.
    const Quaternion rotation = GetTransform().Rotation();
    // The position delta is turned into world space, while the rotation delta stays relative to
    // the object and is therefore multiplied on the right below. Both are stored even if nothing
    // applies them here.
    _deltaPosition = rotation * _rootPosition;
    _deltaRotation = _rootWeight > 0 ? _rootRotation.Normalized() : Quaternion::Identity();
    // A handler takes precedence: with one present the object is not moved here, even if
    // `_applyRootMotion` is set.
    if (HasMoveHandler()) {
        SnapshotReceivers();
        for (Component* component : _receivers) {
            // Tested right before each call, because an earlier receiver may have disabled this
            // one.
            if (component->IsActiveAndEnabled()) {
                InvokeHook(*component, "OnAnimatorMove", [&] { component->OnAnimatorMove(); });
            }
        }
    } else if (_applyRootMotion) {
        Transform& transform = GetTransform();
        transform.SetPositionAndRotation(transform.Position() + _deltaPosition, rotation * _deltaRotation);
    }
}

bool Animator::HasMoveHandler() {
    const GameObject& object = GetGameObject();
    // The casts over the components are repeated only when the object's component version changes,
    // as this runs in each update.
    if (object.ComponentsVersion() != _moveHandlerVersion) {
        const auto& components = object.Components();
        _hasMoveHandler = std::any_of(components.begin(), components.end(), [](const auto& component) {
            return dynamic_cast<IAnimatorMoveHandler*>(component.get()) != nullptr;
        });
        _moveHandlerVersion = object.ComponentsVersion();
    }
    return _hasMoveHandler;
}

void Animator::FireEvents() {
    if (_events.empty()) {
        return;
    }
    // Swapped with a kept buffer, so that both keep their storage; a handler that makes this
    // animator fire again meanwhile gets a fresh one.
    std::vector<PendingEvent> events;
    // The first swap takes over the kept storage, the second exchanges it for the pending events.
    // `_firing` is left empty meanwhile, and `_events` can collect anew if a handler advances this
    // animator.
    events.swap(_firing);
    events.swap(_events);
    _events.clear();
    const TypeRegistry& types = Engine::Current().Types();
    for (const PendingEvent& pending : events) {
        // Components in their order on the object; a throwing receiver does not stop the others.
        SnapshotReceivers();
        for (Component* component : _receivers) {
            InvokeHook(*component, pending.event->method.c_str(), [&] {
                types.InvokeMethod(*component, pending.event->method, pending.event->argument);
            });
        }
    }
    // Emptied before it goes back, so `_firing` keeps the capacity but no pointers into clips that
    // may soon be released.
    events.clear();
    _firing.swap(events);
}

// Copies the pointers so that the loops calling user code do not iterate over the object's own
// list, which a handler can change.
void Animator::SnapshotReceivers() {
    _receivers.clear();
    for (const auto& component : GetGameObject().Components()) {
        _receivers.push_back(component.get());
    }
}

}  // namespace engine
