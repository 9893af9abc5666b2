/*
 * Evaluates a scalar curve through time-sorted keyframes. The constructors and AddKey keep the
 * keys finite in time and in order, which the binary search in Evaluate depends on. Evaluate holds
 * the end values outside the keys and blends the two neighbouring keys inside them; the factories
 * only choose tangents that give the wanted shape.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "engine/core/Errors.h"

namespace engine {

namespace {

bool TimeBefore(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    // Sorting with a NaN time would break the ordering, so reject it first.
    for (const Keyframe& key : _keys) {
        // Infinite times are refused too, since Evaluate divides by the difference of two times.
        // Values and tangents are not checked.
        if (!std::isfinite(key.time)) {
            throw ArgumentOutOfRangeError("keys");
        }
    }
    // Stable, so keys sharing a time keep the order they were given in.
    std::stable_sort(_keys.begin(), _keys.end(), TimeBefore);
}

int AnimationCurve::AddKey(Keyframe key) {
    if (!std::isfinite(key.time)) {
        throw ArgumentOutOfRangeError("key");
    }
    // Kept as an index because insert may reallocate and invalidate iterators. With times 0, 1, 1,
    // 2 a new key at 1 gets index 3.
    const auto index = std::upper_bound(_keys.begin(), _keys.end(), key, TimeBefore) - _keys.begin();
    _keys.insert(_keys.begin() + index, key);
    return static_cast<int>(index);
}

float AnimationCurve::Duration() const {
    return _keys.empty() ? 0.0f : _keys.back().time - _keys.front().time;
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) {
        return 0.0f;
    }
    // Written so that a NaN time holds the first value.
    if (!(time >= _keys.front().time)) {
        return _keys.front().value;
    }
    // Also ends the search for a single key, and lets the last of several keys sharing the end
    // time win.
    if (time >= _keys.back().time) {
        return _keys.back().value;
    }
    // front.time <= time < back.time, so both neighbours exist and right.time > left.time.
    const auto right = std::upper_bound(_keys.begin(), _keys.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& left = *(right - 1);

    const float m0 = left.outTangent;
    const float m1 = right->inTangent;
    // An infinite tangent would turn the sum below into infinity or NaN, so the segment becomes a
    // step instead.
    if (!std::isfinite(m0) || !std::isfinite(m1)) {
        return left.value;
    }
    // Tangents are per time unit but s runs from 0 to 1, hence the factor span on both. Flat keys
    // (0, 0) and (2, 10) at time 0.5 give s = 0.25, h01 = 0.15625 and a value of 1.5625.
    const float span = right->time - left.time;
    const float s = (time - left.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * left.value + h10 * span * m0 + h01 * right->value + h11 * span * m1;
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return {Keyframe{timeStart, value}, Keyframe{timeEnd, value}};
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // With both tangents equal to the chord's slope the cubic reduces to a line: (1, 2) to (3, 8)
    // gives 3. Equal times would divide by zero.
    const float slope = timeStart == timeEnd ? 0.0f : (valueEnd - valueStart) / (timeEnd - timeStart);
    return {Keyframe{timeStart, valueStart, slope, slope}, Keyframe{timeEnd, valueEnd, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // The tangents default to zero, which flattens both ends.
    return {Keyframe{timeStart, valueStart}, Keyframe{timeEnd, valueEnd}};
}

std::ostream& operator<<(std::ostream& os, const Keyframe& key) {
    return os << "Keyframe(t=" << key.time << ", v=" << key.value << ", in=" << key.inTangent
              << ", out=" << key.outTangent << ')';
}

std::ostream& operator<<(std::ostream& os, const AnimationCurve& curve) {
    os << "AnimationCurve[";
    for (std::size_t i = 0; i < curve.Keys().size(); ++i) {
        os << (i == 0 ? "" : ", ") << curve.Keys()[i];
    }
    return os << ']';
}

}  // namespace engine
