#pragma once

#include <initializer_list>
#include <iosfwd>
#include <vector>

namespace engine {

/// One point of an AnimationCurve. Tangents are slopes (value units per time unit); an infinite tangent
/// makes the segment it touches a step that holds the left key's value.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

/// A scalar function of time through keyframes, cubic Hermite between neighbouring keys.
/// Keys stay sorted by time. Keys sharing a time make a jump: from that time on, the last of them wins.
class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Throws ArgumentOutOfRangeError if any key's time is not finite.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    /// Throws ArgumentOutOfRangeError if any key's time is not finite.
    AnimationCurve(std::vector<Keyframe> keys);

    /// Inserts key after any keys with the same time and returns its index.
    /// Throws ArgumentOutOfRangeError if key.time is not finite; the curve is then unchanged.
    int AddKey(Keyframe key);
    /// Adds a key with zero tangents; see AddKey(Keyframe).
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }

    /// The keys, sorted by time.
    const std::vector<Keyframe>& Keys() const { return _keys; }
    /// Number of keys.
    int Length() const { return static_cast<int>(_keys.size()); }
    /// Time from the first key to the last; 0 with fewer than two keys.
    float Duration() const;

    /// Value at time. Before the first key and after the last the end values hold; 0 for an empty curve.
    float Evaluate(float time) const;

    /// Holds value from timeStart to timeEnd.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    /// Straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// S-shaped ease from (timeStart, valueStart) to (timeEnd, valueEnd), flat at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

private:
    std::vector<Keyframe> _keys;
};

std::ostream& operator<<(std::ostream& os, const Keyframe& key);
std::ostream& operator<<(std::ostream& os, const AnimationCurve& curve);

}  // namespace engine
