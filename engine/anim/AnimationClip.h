#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Reflection.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

/// What a track animates on its target object.
enum class AnimatedProperty {
    LocalPosition,  ///< 3 channels, metres
    LocalRotation,  ///< 3 channels, Euler degrees
    LocalScale,     ///< 3 channels
    Active,         ///< 1 channel, active when >= 0.5
    Color,          ///< 4 channels RGBA, through IAnimatedGraphic
    UiScale,        ///< 3 channels, through IAnimatedGraphic (local scale when the object has none)
};

/// Floats per key of `property`.
constexpr int ChannelCount(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Active:
            return 1;
        case AnimatedProperty::Color:
            return 4;
        default:
            return 3;
    }
}
/// The file name of `property` ("localPosition", ...).
const char* PropertyName(AnimatedProperty property);

enum class KeyInterpolation {
    Step,    ///< holds each key's value until the next key
    Linear,  ///< straight lines between keys
    Cubic,   ///< smooth (Catmull-Rom) through the keys
};

/// One property of one object below the animator, as keys over time.
struct AnimationTrack {
    /// '/'-separated child names from the animator's object; "" for the object itself.
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    /// Key times in seconds, strictly ascending.
    std::vector<float> times;
    /// `ChannelCount(property)` floats per key.
    std::vector<float> values;
    /// Cubic tracks: the slope at each key, per channel, as `values`; AnimationClip::Finish fills
    /// it. While it does not match `values` in size, sampling works the slopes out each time.
    std::vector<float> slopes;

    int Channels() const { return ChannelCount(property); }
    /// Fills `slopes` from the keys (cubic tracks; others need none).
    void PrepareSlopes();
    /// Writes the channels at `time` into `out`; before the first and after the last key the end
    /// values hold.
    void Sample(float time, float* out) const;
};

/// A method called by name on the animator's object when playback crosses `time`.
struct AnimationEvent {
    float time = 0;  ///< seconds from the clip start [Limit: 0..length]
    std::string method;
    MethodArgument argument;
};

/// Keyed values for a pose or motion over a fixed length; shared by every animator that uses it.
/// Loaded from `*.clip.json` files or built in code (then call `Finish`).
class AnimationClip : public Asset {
public:
    /// Parses a clip file; throws ContentError naming `path` and what is wrong.
    static std::shared_ptr<AnimationClip> Parse(const std::string& path, std::string_view text);

    /// Seconds. [Limit: > 0]
    float Length() const { return _length; }
    bool Loop() const { return _loop; }
    const std::vector<AnimationTrack>& Tracks() const { return _tracks; }
    /// Sorted by time.
    const std::vector<AnimationEvent>& Events() const { return _events; }
    bool HasRootMotion() const { return !_rootPosition.times.empty() || !_rootRotation.times.empty(); }

    /// The root pose at clip time `time` (clamped to the clip), in clip space.
    void SampleRoot(float time, Vector3& position, Quaternion& rotation) const;
    /// The root motion from clip time `from` to `to` (0 <= from <= to <= length), expressed in the
    /// root's own frame at `from`: position in metres and the turn.
    void RootDelta(float from, float to, Vector3& deltaPosition, Quaternion& deltaRotation) const;

    /// Code-built clips: set everything, then `Finish` checks it (throws ContentError).
    void SetLength(float seconds) { _length = seconds; }
    void SetLoop(bool loop) { _loop = loop; }
    void AddTrack(AnimationTrack track) { _tracks.push_back(std::move(track)); }
    void AddEvent(AnimationEvent event) { _events.push_back(std::move(event)); }
    /// Root path keys: positions in metres, rotations in Euler degrees, in clip space.
    void SetRootMotion(AnimationTrack position, AnimationTrack rotation);
    void Finish(const std::string& where = "clip");

private:
    float _length = 1;
    bool _loop = false;
    std::vector<AnimationTrack> _tracks;
    std::vector<AnimationEvent> _events;
    AnimationTrack _rootPosition;
    AnimationTrack _rootRotation;
};

}  // namespace engine
