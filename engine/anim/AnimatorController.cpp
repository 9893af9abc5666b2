/*
 * Builds an AnimatorController from JSON and refuses inconsistent content before a caller gets the
 * object. Parse turns the text into a document and passes its root to a ControllerReader, which
 * reads the parameters first, then the states of each layer, then the transitions, replacing
 * references by name with indices. The constructor fills in the name hashes, runs Validate and
 * only then builds the tables for parameters and clip tracks, so a controller constructed directly
 * passes the same checks as a loaded one. The Find methods and TrackBindings answer from the
 * finished data and change nothing.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <set>

#include "engine/anim/AnimatorHash.h"
#include "engine/anim/detail/JsonRead.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonDocument.h"

namespace engine {

namespace {

using detail::AnimJsonReader;
using detail::Element;
using detail::Member;

// Validate uses this to pair conditions with parameters. A trigger can only be tested with If, so
// "ifNot" on a trigger is refused, and equality is limited to integers: a float can be compared
// with Greater or Less only.
bool FitsMode(AnimatorParameterType type, ConditionMode mode) {
    switch (mode) {
        case ConditionMode::If:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case ConditionMode::IfNot:
            return type == AnimatorParameterType::Bool;
        case ConditionMode::Greater:
        case ConditionMode::Less:
            return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        case ConditionMode::Equals:
        case ConditionMode::NotEqual:
            return type == AnimatorParameterType::Int;
    }
    // Reached only by a mode that none of the cases lists; such a mode fits no type, so Validate
    // refuses the condition.
    return false;
}

// Reads one controller file; names are resolved to indices as it goes.
class ControllerReader {
public:
    ControllerReader(AssetDatabase& assets, const std::string& path) : _assets(&assets), _reader(path) {}

    std::shared_ptr<AnimatorController> Read(const JsonValue& root) {
        _reader.ExpectObject(root, "");
        _reader.CheckKeys(root, {"parameters", "layers"}, "");
        // Must come before the layers: speed parameters, blend parameters and conditions are
        // looked up in _parameters while each layer is read.
        ReadParameters(root.Get("parameters"));
        const JsonValue layers = root.Get("layers");
        _reader.ExpectArray(layers, "layers");
        std::vector<AnimatorLayer> built;
        for (std::size_t i = 0; i < layers.Size(); ++i) {
            built.push_back(ReadLayer(layers.At(i), Element("layers", i)));
        }
        // The parameters are passed on in the order they were read, which keeps the indices
        // already stored in states and conditions valid. The constructor validates, so a bad
        // controller fails here, with the file's name in the message.
        return std::make_shared<AnimatorController>(_parameters, std::move(built), _reader.File());
    }

private:
    void ReadParameters(const JsonValue& parameters) {
        if (parameters.IsMissing()) {
            return;
        }
        _reader.ExpectArray(parameters, "parameters");
        for (std::size_t i = 0; i < parameters.Size(); ++i) {
            const std::string where = Element("parameters", i);
            const JsonValue p = parameters.At(i);
            _reader.ExpectObject(p, where);
            _reader.CheckKeys(p, {"name", "type", "default"}, where);
            AnimatorParameter parameter;
            parameter.name = _reader.String(p.Get("name"), Member(where, "name"));
            parameter.hash = AnimatorHash(parameter.name);
            const std::string type = _reader.String(p.Get("type"), Member(where, "type"));
            if (type == "float") {
                parameter.type = AnimatorParameterType::Float;
            } else if (type == "int") {
                parameter.type = AnimatorParameterType::Int;
            } else if (type == "bool") {
                parameter.type = AnimatorParameterType::Bool;
            } else if (type == "trigger") {
                parameter.type = AnimatorParameterType::Trigger;
            } else {
                _reader.Fail(Member(where, "type"), "expected \"float\", \"int\", \"bool\" or \"trigger\"");
            }
            const JsonValue value = p.Get("default");
            // Defaults of every type share one float field: true is stored as 1, false as 0, and a
            // number as it is. Without a "default" the field keeps the value AnimatorParameter
            // starts with.
            if (value.IsBool()) {
                parameter.defaultFloat = value.AsBool() ? 1.0f : 0.0f;
            } else if (!value.IsMissing()) {
                parameter.defaultFloat = _reader.Number(value, Member(where, "default"));
            }
            _parameters.push_back(parameter);
        }
    }

    // Returns the parameter's position in _parameters, not its hash. Fail does not return, so an
    // unknown name ends the load and callers need no check for a missing parameter.
    int Parameter(const JsonValue& value, const std::string& where) const {
        const std::string name = _reader.String(value, where);
        for (std::size_t i = 0; i < _parameters.size(); ++i) {
            if (_parameters[i].name == name) {
                return static_cast<int>(i);
            }
        }
        _reader.Fail(where, "no parameter named '" + name + "'");
    }

    // Loads the clip through the asset database and never returns null: a failed load is reported
    // at the place in the controller file that names the clip, together with the database's own
    // error.
    std::shared_ptr<AnimationClip> Clip(const JsonValue& value, const std::string& where) const {
        const std::string path = _reader.String(value, where);
        std::string error;
        auto clip = _assets->LoadAs<AnimationClip>(path, &error);
        if (!clip) {
            _reader.Fail(where, "clip '" + path + "' did not load: " + error);
        }
        return clip;
    }

    AnimatorLayer ReadLayer(const JsonValue& l, const std::string& where) {
        _reader.ExpectObject(l, where);
        _reader.CheckKeys(l, {"name", "weight", "defaultState", "states", "transitions", "anyState"}, where);
        AnimatorLayer layer;
        layer.name = _reader.String(l, "name", "Layer", where);
        layer.defaultWeight = _reader.Number(l, "weight", 1, where);
        // All states are read before the default state and the transitions, because State searches
        // layer.states. That lets a transition name a state that appears further down in the file.
        const JsonValue states = l.Get("states");
        _reader.ExpectArray(states, Member(where, "states"));
        for (std::size_t i = 0; i < states.Size(); ++i) {
            layer.states.push_back(ReadState(states.At(i), Element(Member(where, "states"), i)));
        }
        const JsonValue defaultState = l.Get("defaultState");
        // Without "defaultState" the first state is used. Index 0 is also set when the layer has
        // no states at all; Validate refuses that layer later.
        layer.defaultState =
            defaultState.IsMissing() ? 0 : State(layer, defaultState, Member(where, "defaultState"));
        ReadTransitions(layer, l.Get("transitions"), Member(where, "transitions"), false);
        ReadTransitions(layer, l.Get("anyState"), Member(where, "anyState"), true);
        return layer;
    }

    int State(const AnimatorLayer& layer, const JsonValue& value, const std::string& where) const {
        const std::string name = _reader.String(value, where);
        for (std::size_t i = 0; i < layer.states.size(); ++i) {
            if (layer.states[i].name == name) {
                return static_cast<int>(i);
            }
        }
        _reader.Fail(where, "no state named '" + name + "' in this layer");
    }

    AnimatorState ReadState(const JsonValue& s, const std::string& where) {
        _reader.ExpectObject(s, where);
        _reader.CheckKeys(s, {"name", "clip", "blend1d", "blend2d", "speed", "speedParameter", "loop"},
                          where);
        AnimatorState state;
        state.name = _reader.String(s.Get("name"), Member(where, "name"));
        state.hash = AnimatorHash(state.name);
        state.speed = _reader.Number(s, "speed", 1, where);
        // Left out, the index keeps its initial value. Validate takes a negative index to mean
        // that no parameter scales the speed.
        if (s.Has("speedParameter")) {
            state.speedParameter = Parameter(s.Get("speedParameter"), Member(where, "speedParameter"));
        }
        // Only one motion is used: "clip" wins over "blend1d", which wins over "blend2d". A state
        // with none of the three keeps a null clip, which IndexClip skips.
        if (s.Has("clip")) {
            state.clip = Clip(s.Get("clip"), Member(where, "clip"));
            state.loop = state.clip->Loop();
        } else if (s.Has("blend1d")) {
            ReadBlend(state, s.Get("blend1d"), Member(where, "blend1d"), MotionKind::Blend1D);
        } else if (s.Has("blend2d")) {
            ReadBlend(state, s.Get("blend2d"), Member(where, "blend2d"), MotionKind::Blend2D);
        }
        // Has to follow the motion, since the loop flag taken from the clip or blend tree is the
        // fallback here. An explicit "loop" in the state overrides it either way.
        state.loop = _reader.Bool(s, "loop", state.loop, where);
        return state;
    }

    // Fills the state's blend parameters and children for either kind of tree. A 1D tree places
    // its children by "threshold" on one parameter, a 2D tree by "position" on two. Children keep
    // the order of the file; nothing sorts them, and Validate relies on that order for the 1D
    // thresholds.
    void ReadBlend(AnimatorState& state, const JsonValue& b, const std::string& where, MotionKind kind) {
        _reader.ExpectObject(b, where);
        const bool is2d = kind == MotionKind::Blend2D;
        if (is2d) {
            _reader.CheckKeys(b, {"x", "y", "children"}, where);
            state.blendParameterX = Parameter(b.Get("x"), Member(where, "x"));
            state.blendParameterY = Parameter(b.Get("y"), Member(where, "y"));
        } else {
            _reader.CheckKeys(b, {"parameter", "children"}, where);
            state.blendParameterX = Parameter(b.Get("parameter"), Member(where, "parameter"));
        }
        state.kind = kind;
        const JsonValue children = b.Get("children");
        _reader.ExpectArray(children, Member(where, "children"));
        for (std::size_t i = 0; i < children.Size(); ++i) {
            const std::string at = Element(Member(where, "children"), i);
            const JsonValue c = children.At(i);
            _reader.ExpectObject(c, at);
            _reader.CheckKeys(c, {"clip", is2d ? "position" : "threshold"}, at);
            BlendChild child;
            child.clip = Clip(c.Get("clip"), Member(at, "clip"));
            if (is2d) {
                const JsonValue p = c.Get("position");
                if (!p.IsArray() || p.Size() != 2) {
                    _reader.Fail(Member(at, "position"), "expected [x, y]");
                }
                child.position = {_reader.Number(p.At(0), Member(at, "position")),
                                  _reader.Number(p.At(1), Member(at, "position"))};
            } else {
                child.threshold = _reader.Number(c.Get("threshold"), Member(at, "threshold"));
            }
            state.children.push_back(std::move(child));
        }
        // The first child decides for the whole tree: if it loops and the second does not, the
        // state loops unless it sets "loop" itself. The empty test guards front(); a tree without
        // children is refused later by Validate.
        state.loop = !state.children.empty() && state.children.front().clip->Loop();
    }

    // Reads both kinds of transition. Those of a state are stored in the state named by "from", so
    // the transition itself does not record its source; those from any state go into the layer's
    // own list. File order is kept in both.
    void ReadTransitions(AnimatorLayer& layer, const JsonValue& list, const std::string& where,
                         bool anyState) {
        if (list.IsMissing()) {
            return;
        }
        _reader.ExpectArray(list, where);
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const std::string at = Element(where, i);
            const JsonValue t = list.At(i);
            _reader.ExpectObject(t, at);
            // The key lists differ because an any-state transition has no source and no exit time,
            // while "canTransitionToSelf" belongs to it alone. The reads below therefore find
            // nothing for the other kind's keys and use their fallbacks.
            if (anyState) {
                _reader.CheckKeys(t, {"to", "conditions", "duration", "offset", "canTransitionToSelf"}, at);
            } else {
                _reader.CheckKeys(t, {"from", "to", "conditions", "exitTime", "duration", "offset"}, at);
            }
            AnimatorTransition transition;
            transition.target = State(layer, t.Get("to"), Member(at, "to"));
            // Presence is recorded apart from the value, because a missing exit time also reads as
            // 1 on the next line and could not be told from an explicit 1.
            transition.hasExitTime = t.Has("exitTime");
            transition.exitTime = _reader.Number(t, "exitTime", 1, at);
            transition.duration = _reader.Number(t, "duration", 0, at);
            transition.offset = _reader.Number(t, "offset", 0, at);
            transition.canTransitionToSelf = _reader.Bool(t, "canTransitionToSelf", false, at);
            ReadConditions(transition, t.Get("conditions"), Member(at, "conditions"));
            if (anyState) {
                layer.anyStateTransitions.push_back(std::move(transition));
            } else {
                const int from = State(layer, t.Get("from"), Member(at, "from"));
                layer.states[static_cast<std::size_t>(from)].transitions.push_back(std::move(transition));
            }
        }
    }

    void ReadConditions(AnimatorTransition& transition, const JsonValue& list, const std::string& where) {
        if (list.IsMissing()) {
            return;
        }
        _reader.ExpectArray(list, where);
        static const std::pair<const char*, ConditionMode> Modes[] = {
            {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
            {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
            {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const std::string at = Element(where, i);
            const JsonValue c = list.At(i);
            _reader.ExpectObject(c, at);
            _reader.CheckKeys(c, {"parameter", "mode", "value"}, at);
            AnimatorCondition condition;
            condition.parameter = Parameter(c.Get("parameter"), Member(at, "parameter"));
            // With the mode left out, a condition tests its parameter with If. An entry holding
            // only "parameter" thus works for a bool or trigger, while for a float or int Validate
            // refuses it through FitsMode.
            const std::string mode = _reader.String(c, "mode", "if", at);
            const auto found = std::find_if(std::begin(Modes), std::end(Modes),
                                            [&](const auto& entry) { return mode == entry.first; });
            if (found == std::end(Modes)) {
                _reader.Fail(Member(at, "mode"), "unknown mode '" + mode + "'");
            }
            condition.mode = found->second;
            condition.threshold = _reader.Number(c, "value", 0, at);
            transition.conditions.push_back(condition);
        }
    }

    // Borrowed, not owned; the database has to outlive the reader, which exists only for the
    // duration of Parse.
    AssetDatabase* _assets;
    AnimJsonReader _reader;
    std::vector<AnimatorParameter> _parameters;
};

}  // namespace

// Takes over the parameters and layers; `where` only names the source in error messages. The
// hashes are always recomputed from the names, so a caller building a controller in code need not
// set them. This has to precede Validate, which finds duplicates by hash.
AnimatorController::AnimatorController(std::vector<AnimatorParameter> parameters,
                                       std::vector<AnimatorLayer> layers, const std::string& where)
    : _parameters(std::move(parameters)), _layers(std::move(layers)) {
    for (AnimatorParameter& p : _parameters) {
        p.hash = AnimatorHash(p.name);
    }
    for (AnimatorLayer& layer : _layers) {
        for (AnimatorState& state : layer.states) {
            state.hash = AnimatorHash(state.name);
        }
    }
    Validate(where);
    // Runs after Validate, which has ruled out equal hashes; emplace would otherwise silently keep
    // just the first parameter of that hash.
    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        _parameterIndex.emplace(_parameters[i].hash, static_cast<int>(i));
    }
    // Clips are indexed by address. The layers hold the clips through shared pointers, so those
    // addresses stay valid as keys while the layers keep them.
    for (const AnimatorLayer& layer : _layers) {
        for (const AnimatorState& state : layer.states) {
            IndexClip(state.clip.get());
            for (const BlendChild& child : state.children) {
                IndexClip(child.clip.get());
            }
        }
    }
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(AssetDatabase& assets, const std::string& path,
                                                              std::string_view text) {
    JsonDocument document;
    std::string error;
    if (!document.Parse(text, path, error)) {
        // Text that is not valid JSON leaves as a ContentError carrying the parser's message;
        // problems in the content are reported later through Fail.
        throw ContentError(error);
    }
    return ControllerReader(assets, path).Read(document.Root());
}

// Stops at the first problem found and returns normally only if every check passes. It works on
// hashes and indices, so the constructor must have set the hashes first.
void AnimatorController::Validate(const std::string& where) const {
    const AnimJsonReader reader(where);
    std::set<int> names;
    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        // Uniqueness is tested on the hash because lookups use nothing else. Two different names
        // that happen to share a hash are refused as well.
        if (_parameters[i].name.empty() || !names.insert(_parameters[i].hash).second) {
            reader.Fail(Element("parameters", i), "parameter names must be unique and not empty");
        }
    }
    if (_layers.empty()) {
        reader.Fail("layers", "a controller needs at least one layer");
    }
    // The range test comes first, so the parameter is read only with a valid index. Callers that
    // index _parameters themselves rely on the same order: checkTransition calls this before
    // passing the type to FitsMode.
    const auto parameterOk = [&](int index, bool floatOnly) {
        return index >= 0 && index < static_cast<int>(_parameters.size()) &&
               (!floatOnly ||
                _parameters[static_cast<std::size_t>(index)].type == AnimatorParameterType::Float);
    };
    for (std::size_t l = 0; l < _layers.size(); ++l) {
        const AnimatorLayer& layer = _layers[l];
        const std::string at = Element("layers", l);
        const int stateCount = static_cast<int>(layer.states.size());
        if (stateCount == 0 || layer.defaultState < 0 || layer.defaultState >= stateCount) {
            reader.Fail(at, "a layer needs states and a default state among them");
        }
        // A fresh set for each layer: the same state name may appear in two layers, but not twice
        // in one.
        std::set<int> stateNames;
        const auto checkTransition = [&](const AnimatorTransition& t, const std::string& tAt) {
            // Exit time and duration have no upper bound, so an exit time of 2.5 passes; an offset
            // of 1.2 fails, while exactly 1 is accepted.
            if (t.target < 0 || t.target >= stateCount || t.duration < 0 || t.exitTime < 0 || t.offset < 0 ||
                t.offset > 1) {
                reader.Fail(tAt, "target, duration (>= 0), exit time (>= 0) or offset (0..1) out of range");
            }
            for (const AnimatorCondition& c : t.conditions) {
                if (!parameterOk(c.parameter, false) ||
                    !FitsMode(_parameters[static_cast<std::size_t>(c.parameter)].type, c.mode)) {
                    reader.Fail(tAt, "a condition does not fit its parameter's type");
                }
            }
        };
        for (std::size_t s = 0; s < layer.states.size(); ++s) {
            const AnimatorState& state = layer.states[s];
            const std::string sAt = at + ".states[" + state.name + "]";
            if (state.name.empty() || !stateNames.insert(state.hash).second) {
                reader.Fail(sAt, "state names must be unique in a layer and not empty");
            }
            // A speed of 0 is allowed. The parameter is checked only when its index is not
            // negative.
            if (state.speed < 0 || (state.speedParameter >= 0 && !parameterOk(state.speedParameter, true))) {
                reader.Fail(sAt, "speed must be >= 0 and a speed parameter must be a float");
            }
            if (state.kind != MotionKind::Clip) {
                const bool needsY = state.kind == MotionKind::Blend2D;
                if (state.children.empty() || !parameterOk(state.blendParameterX, true) ||
                    (needsY && !parameterOk(state.blendParameterY, true))) {
                    reader.Fail(sAt, "a blend tree needs motions and float parameters");
                }
                // For 1D trees each threshold must exceed the one before it: 0, 0.5, 1 passes,
                // while 0, 0.5, 0.5 fails at the third child. The c > 0 test keeps c - 1 from
                // wrapping around at the first child. Positions in a 2D tree are not compared.
                for (std::size_t c = 0; c < state.children.size(); ++c) {
                    if (!state.children[c].clip ||
                        (!needsY && c > 0 &&
                         state.children[c].threshold <= state.children[c - 1].threshold)) {
                        reader.Fail(sAt, "blend motions need clips and strictly ascending thresholds");
                    }
                }
            }
            for (std::size_t t = 0; t < state.transitions.size(); ++t) {
                checkTransition(state.transitions[t], Element(sAt + ".transitions", t));
            }
        }
        for (std::size_t t = 0; t < layer.anyStateTransitions.size(); ++t) {
            checkTransition(layer.anyStateTransitions[t], Element(at + ".anyState", t));
        }
    }
}

// Gives each distinct pair of path and property one binding shared by all clips, and records for
// each track of the clip which binding it drives. If the first clip's tracks get bindings 0 and 1,
// a second clip that shares the first pair and adds a new one gets the list 0, 2. A clip used by
// several states is indexed once.
void AnimatorController::IndexClip(const AnimationClip* clip) {
    if (clip == nullptr || _trackBindings.contains(clip)) {
        return;
    }
    std::vector<int>& indices = _trackBindings[clip];
    for (const AnimationTrack& track : clip->Tracks()) {
        const auto found = std::find_if(_bindings.begin(), _bindings.end(), [&](const AnimatorBinding& b) {
            return b.property == track.property && b.path == track.path;
        });
        // When nothing was found, the distance to the end equals the current size, which is the
        // slot the push_back below fills. The index and the comparison must both come before that
        // push_back, since it may invalidate `found`.
        indices.push_back(static_cast<int>(found - _bindings.begin()));
        if (found == _bindings.end()) {
            _bindings.push_back({track.path, track.property});
        }
    }
}

// Returns the index into the parameter list, or -1 for an unknown hash.
int AnimatorController::FindParameter(int hash) const {
    const auto it = _parameterIndex.find(hash);
    return it == _parameterIndex.end() ? -1 : it->second;
}

// An out-of-range layer, including -1, gives -1 just like an unknown state. Hashes are unique
// within a layer, so the first match is the only one.
int AnimatorController::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(_layers.size())) {
        return -1;
    }
    const auto& states = _layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].hash == hash) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The list runs parallel to the clip's Tracks(): entry i is the binding of track i. A clip this
// controller does not use gets a shared empty list, so the returned reference is valid in that
// case too.
const std::vector<int>& AnimatorController::TrackBindings(const AnimationClip* clip) const {
    static const std::vector<int> None;
    const auto it = _trackBindings.find(clip);
    return it == _trackBindings.end() ? None : it->second;
}

}  // namespace engine
