#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/assets/Asset.h"
#include "engine/math/Vector2.h"

namespace engine {

class AssetDatabase;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// A named value the state machine reads. Defaults apply when an animator binds the controller.
struct AnimatorParameter {
    std::string name;
    int hash = 0;  ///< AnimatorHash(name)
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;  ///< floats; ints and bools are kept as 0/1 values here too
};

enum class ConditionMode {
    If,        ///< bool true or trigger set
    IfNot,     ///< bool false
    Greater,   ///< float or int above threshold
    Less,      ///< float or int below threshold
    Equals,    ///< int equal to threshold
    NotEqual,  ///< int other than threshold
};

struct AnimatorCondition {
    int parameter = 0;  ///< index into Parameters()
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

/// A way out of a state (or out of any state) when all conditions hold and, with an exit time,
/// once the state's normalised time passes it.
struct AnimatorTransition {
    int target = 0;  ///< state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source state; below 1 on a looping state it recurs every loop.
    float exitTime = 1;
    /// Cross-fade seconds; 0 switches at once. [Limit: >= 0]
    float duration = 0;
    /// Normalised start time of the target state. [Limit: 0..1]
    float offset = 0;
    /// Any-state transitions only: may restart the state that is already playing.
    bool canTransitionToSelf = false;
};

/// One motion of a blend tree, with where it sits on the tree's parameter axis or plane.
struct BlendChild {
    std::shared_ptr<AnimationClip> clip;
    float threshold = 0;  ///< 1D trees
    Vector2 position;     ///< 2D trees
};

enum class MotionKind { Clip, Blend1D, Blend2D };

struct AnimatorState {
    std::string name;
    int hash = 0;  ///< AnimatorHash(name)
    MotionKind kind = MotionKind::Clip;
    std::shared_ptr<AnimationClip> clip;  ///< Clip states; may be null (an empty state)
    int blendParameterX = -1;             ///< float parameter index (blend trees)
    int blendParameterY = -1;             ///< float parameter index (2D trees)
    std::vector<BlendChild> children;     ///< 1D: ascending thresholds
    float speed = 1;                      ///< [Limit: >= 0]
    int speedParameter = -1;              ///< float parameter multiplied into speed, or -1
    bool loop = false;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1;  ///< layer 0 always counts as 1
    int defaultState = 0;
    std::vector<AnimatorState> states;
    /// Checked before the current state's own transitions.
    std::vector<AnimatorTransition> anyStateTransitions;
};

/// A property of an object below the animator that some clip of the controller animates.
struct AnimatorBinding {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
};

/// Parameters, layers, states and transitions, shared by every animator that uses it. Loaded from
/// `*.controller.json` (clips by path) or built in code.
class AnimatorController : public Asset {
public:
    /// Checks the parts (throws ContentError naming `where`) and indexes the clips' tracks.
    AnimatorController(std::vector<AnimatorParameter> parameters, std::vector<AnimatorLayer> layers,
                       const std::string& where = "controller");

    /// Parses a controller file, loading its clips through `assets`; throws ContentError.
    static std::shared_ptr<AnimatorController> Parse(AssetDatabase& assets, const std::string& path,
                                                     std::string_view text);

    const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }
    const std::vector<AnimatorLayer>& Layers() const { return _layers; }
    /// Index of the parameter with `hash`, or -1.
    int FindParameter(int hash) const;
    /// Index of the state with `hash` in `layer`, or -1.
    int FindState(int layer, int hash) const;
    /// Every (path, property) pair the clips animate, in first-use order.
    const std::vector<AnimatorBinding>& Bindings() const { return _bindings; }
    /// For each track of `clip`, its index in Bindings(); empty for clips outside the controller.
    const std::vector<int>& TrackBindings(const AnimationClip* clip) const;

private:
    void Validate(const std::string& where) const;
    void IndexClip(const AnimationClip* clip);

    std::vector<AnimatorParameter> _parameters;
    std::vector<AnimatorLayer> _layers;
    std::unordered_map<int, int> _parameterIndex;
    std::vector<AnimatorBinding> _bindings;
    std::unordered_map<const AnimationClip*, std::vector<int>> _trackBindings;
};

}  // namespace engine
