/*
 * Turns JSON clip text into keyed tracks, events and root motion, and samples those keys at a
 * given time. Parse walks the document with one reader that knows the path, so a failure names the
 * clip and the element at fault, then hands the result to Finish. Finish is the shared gate for
 * parsed and code-built clips: it checks them, precomputes cubic slopes and sorts events, so it
 * has to run after the last change to the keys. Sampling afterwards is const and works on flat
 * arrays, where the channels of key i start at i times the channel count. Root motion uses the
 * same track type and comes out either as a pose or as the step between two times.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/detail/JsonRead.h"
#include "engine/assets/JsonDocument.h"

namespace engine {

namespace {

struct PropertyEntry {
    AnimatedProperty property;
    const char* name;
};

// PropertyName indexes this table by the enum's value, so the rows must stay in the order of
// AnimatedProperty. ReadTrack searches it by name, which makes these strings part of the clip file
// format.
constexpr PropertyEntry Properties[] = {
    {AnimatedProperty::LocalPosition, "localPosition"},
    {AnimatedProperty::LocalRotation, "localRotation"},
    {AnimatedProperty::LocalScale, "localScale"},
    {AnimatedProperty::Active, "active"},
    {AnimatedProperty::Color, "color"},
    {AnimatedProperty::UiScale, "uiScale"},
};

// Catmull-Rom slope at key `i` of channel `c`, from its neighbours (one-sided at the ends).
float Slope(const AnimationTrack& track, std::size_t i, int c) {
    // Needs at least one key, since size() - 1 would wrap around on an empty track. Both callers
    // rule that out first.
    const std::size_t last = track.times.size() - 1;
    const std::size_t lo = i == 0 ? 0 : i - 1;
    const std::size_t hi = i == last ? last : i + 1;
    const int n = track.Channels();
    const float span = track.times[hi] - track.times[lo];
    // For keys at 0, 1 and 3 s with values 0, 2 and 3, the middle slope is (3 - 0) / 3 = 1 per
    // second and the first is (2 - 0) / 1 = 2. A single key has lo == hi and a span of 0, so it
    // gets a flat slope instead of a division by zero.
    return span > 0 ? (track.values[hi * n + c] - track.values[lo * n + c]) / span : 0.0f;
}

// Reads [time, value] pairs into the flat arrays, for ordinary tracks and root motion alike.
// Interpolation and slopes are left to the caller and to Finish.
AnimationTrack ReadKeys(const detail::AnimJsonReader& reader, const JsonValue& keys,
                        AnimatedProperty property, const std::string& where) {
    AnimationTrack track;
    track.property = property;
    const int channels = ChannelCount(property);
    reader.ExpectArray(keys, where);
    if (keys.Size() == 0) {
        reader.Fail(where, "a track needs at least one key");
    }
    for (std::size_t i = 0; i < keys.Size(); ++i) {
        const std::string at = detail::Element(where, i);
        const JsonValue key = keys.At(i);
        if (!key.IsArray() || key.Size() != 2) {
            reader.Fail(at, "expected [time, value]");
        }
        const float time = reader.Number(key.At(0), at + "[0]");
        // Sample searches the times by bisection and divides by the gap between neighbours, so
        // order matters and two keys at the same time would give a zero span.
        if (!track.times.empty() && time <= track.times.back()) {
            reader.Fail(at, "key times must be strictly ascending");
        }
        track.times.push_back(time);
        const JsonValue value = key.At(1);
        if (channels == 1) {
            // One-channel values stand bare, not in an array, and may be true or false: [0.5,
            // true] stores 1.0, which is on the active side of the 0.5 threshold.
            track.values.push_back(value.IsBool() ? (value.AsBool() ? 1.0f : 0.0f)
                                                  : reader.Number(value, at + "[1]"));
            continue;
        }
        if (!value.IsArray() || value.Size() != static_cast<std::size_t>(channels)) {
            reader.Fail(at,
                        "expected " + std::to_string(channels) + " numbers for " + PropertyName(property));
        }
        for (int c = 0; c < channels; ++c) {
            track.values.push_back(reader.Number(value.At(static_cast<std::size_t>(c)), at + "[1]"));
        }
    }
    return track;
}

KeyInterpolation ReadInterpolation(const detail::AnimJsonReader& reader, const JsonValue& object,
                                   const std::string& where) {
    const std::string name = reader.String(object, "interpolation", "linear", where);
    if (name == "linear") {
        return KeyInterpolation::Linear;
    }
    if (name == "cubic") {
        return KeyInterpolation::Cubic;
    }
    if (name == "step") {
        return KeyInterpolation::Step;
    }
    reader.Fail(detail::Member(where, "interpolation"), "expected \"linear\", \"cubic\" or \"step\"");
}

AnimationTrack ReadTrack(const detail::AnimJsonReader& reader, const JsonValue& object,
                         const std::string& where) {
    reader.ExpectObject(object, where);
    reader.CheckKeys(object, {"path", "property", "interpolation", "keys"}, where);
    const std::string propertyName = reader.String(object.Get("property"), detail::Member(where, "property"));
    const PropertyEntry* entry = nullptr;
    for (const PropertyEntry& candidate : Properties) {
        // The loop runs on after a match; the names are unique, so a later row cannot replace the
        // one found.
        entry = propertyName == candidate.name ? &candidate : entry;
    }
    if (entry == nullptr) {
        reader.Fail(detail::Member(where, "property"), "unknown property '" + propertyName + "'");
    }
    AnimationTrack track =
        ReadKeys(reader, object.Get("keys"), entry->property, detail::Member(where, "keys"));
    track.path = reader.String(object, "path", "", where);
    track.interpolation = ReadInterpolation(reader, object, where);
    return track;
}

// Picks the argument's kind from the JSON type. A missing or null value is allowed and leaves the
// default-constructed argument.
MethodArgument ReadArgument(const detail::AnimJsonReader& reader, const JsonValue& value,
                            const std::string& where) {
    MethodArgument argument;
    if (value.IsMissing() || value.IsNull()) {
        return argument;
    }
    if (value.IsString()) {
        argument.kind = MethodArgument::Kind::String;
        argument.stringValue = value.AsString();
    } else if (value.IsInteger() && std::fabs(value.AsNumber()) < 2e9) {
        // The 2e9 bound keeps the cast within a 32-bit int, whose maximum is 2147483647. A whole
        // number such as 3000000000 falls through to the Float branch.
        argument.kind = MethodArgument::Kind::Int;
        argument.intValue = static_cast<int>(value.AsInteger());
        // Whole numbers fill the float field too, so 2 can also be read as 2.0.
        argument.floatValue = static_cast<float>(argument.intValue);
    } else {
        argument.kind = MethodArgument::Kind::Float;
        argument.floatValue = reader.Number(value, where);
    }
    return argument;
}

// The time is not compared with the clip length here; Finish does that, so events added in code
// meet the same check.
AnimationEvent ReadEvent(const detail::AnimJsonReader& reader, const JsonValue& object,
                         const std::string& where) {
    reader.ExpectObject(object, where);
    reader.CheckKeys(object, {"time", "method", "argument"}, where);
    AnimationEvent event;
    event.time = reader.Number(object.Get("time"), detail::Member(where, "time"));
    event.method = reader.String(object.Get("method"), detail::Member(where, "method"));
    event.argument = ReadArgument(reader, object.Get("argument"), detail::Member(where, "argument"));
    return event;
}

}  // namespace

const char* PropertyName(AnimatedProperty property) {
    return Properties[static_cast<int>(property)].name;
}

// Must run again when keys change: Sample compares only the sizes of slopes and values, so edited
// values with the same key count would go on using the old slopes.
void AnimationTrack::PrepareSlopes() {
    slopes.clear();
    if (interpolation != KeyInterpolation::Cubic || times.empty()) {
        return;
    }
    const int n = Channels();
    slopes.resize(values.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        for (int c = 0; c < n; ++c) {
            slopes[i * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)] = Slope(*this, i, c);
        }
    }
}

// The caller provides room for Channels() floats in out. A track without keys writes zeros.
void AnimationTrack::Sample(float time, float* out) const {
    const int n = Channels();
    const std::size_t count = times.size();
    if (count == 0) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    if (count == 1 || time <= times.front()) {
        std::copy(values.begin(), values.begin() + n, out);
        return;
    }
    if (time >= times.back()) {
        std::copy(values.end() - n, values.end(), out);
        return;
    }
    // upper_bound gives the first key later than time, and the early returns above guarantee a key
    // on both sides. With times 0, 1 and 3, time 1 gives hi = 2, lo = 1 and s = 0, so a step track
    // takes a key's value exactly at that key's time.
    const std::size_t hi =
        static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const std::size_t lo = hi - 1;
    const float span = times[hi] - times[lo];
    const float s = (time - times[lo]) / span;
    const float* a = &values[lo * static_cast<std::size_t>(n)];
    const float* b = &values[hi * static_cast<std::size_t>(n)];
    switch (interpolation) {
        case KeyInterpolation::Step:
            std::copy(a, a + n, out);
            return;
        case KeyInterpolation::Linear:
            for (int c = 0; c < n; ++c) {
                out[c] = a[c] + (b[c] - a[c]) * s;
            }
            return;
        case KeyInterpolation::Cubic: {
            // Tracks sampled without a prior PrepareSlopes still give the same curve, at the cost
            // of computing two slopes per channel on each call.
            const bool prepared = slopes.size() == values.size();
            const float s2 = s * s;
            const float s3 = s2 * s;
            for (int c = 0; c < n; ++c) {
                const std::size_t at = static_cast<std::size_t>(c);
                const float from =
                    prepared ? slopes[lo * static_cast<std::size_t>(n) + at] : Slope(*this, lo, c);
                const float to =
                    prepared ? slopes[hi * static_cast<std::size_t>(n) + at] : Slope(*this, hi, c);
                // Cubic Hermite blend. Slopes are per second while s runs from 0 to 1, hence the
                // factor span. From 0 to 1 with flat slopes, s = 0.25 gives 3 * 0.0625 - 2 *
                // 0.015625 = 0.15625.
                out[c] = (2 * s3 - 3 * s2 + 1) * a[c] + (s3 - 2 * s2 + s) * span * from +
                         (-2 * s3 + 3 * s2) * b[c] + (s3 - s2) * span * to;
            }
            return;
        }
    }
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& path, std::string_view text) {
    JsonDocument document;
    std::string error;
    if (!document.Parse(text, path, error)) {
        throw ContentError(error);
    }
    const detail::AnimJsonReader reader(path);
    const JsonValue root = document.Root();
    reader.ExpectObject(root, "");
    reader.CheckKeys(root, {"length", "loop", "tracks", "events", "rootMotion"}, "");
    auto clip = std::make_shared<AnimationClip>();
    clip->_length = reader.Number(root.Get("length"), "length");
    clip->_loop = reader.Bool(root, "loop", false, "");
    if (const JsonValue tracks = root.Get("tracks"); !tracks.IsMissing()) {
        reader.ExpectArray(tracks, "tracks");
        for (std::size_t i = 0; i < tracks.Size(); ++i) {
            clip->_tracks.push_back(ReadTrack(reader, tracks.At(i), detail::Element("tracks", i)));
        }
    }
    if (const JsonValue events = root.Get("events"); !events.IsMissing()) {
        reader.ExpectArray(events, "events");
        for (std::size_t i = 0; i < events.Size(); ++i) {
            clip->_events.push_back(ReadEvent(reader, events.At(i), detail::Element("events", i)));
        }
    }
    if (const JsonValue motion = root.Get("rootMotion"); !motion.IsMissing()) {
        reader.ExpectObject(motion, "rootMotion");
        reader.CheckKeys(motion, {"position", "rotation", "interpolation"}, "rootMotion");
        const KeyInterpolation interpolation = ReadInterpolation(reader, motion, "rootMotion");
        if (motion.Has("position")) {
            clip->_rootPosition = ReadKeys(reader, motion.Get("position"), AnimatedProperty::LocalPosition,
                                           "rootMotion.position");
        }
        if (motion.Has("rotation")) {
            clip->_rootRotation = ReadKeys(reader, motion.Get("rotation"), AnimatedProperty::LocalRotation,
                                           "rootMotion.rotation");
        }
        // One interpolation setting serves both root tracks. It has to be in place before Finish,
        // which prepares slopes only for tracks already marked cubic.
        clip->_rootPosition.interpolation = interpolation;
        clip->_rootRotation.interpolation = interpolation;
    }
    clip->Finish(path);
    // A rootMotion object with neither position nor rotation keys does not count as motion here.
    if (clip->_tracks.empty() && !clip->HasRootMotion() && clip->_events.empty()) {
        reader.Fail("tracks", "a clip needs at least one track, root motion or event; this one does nothing");
    }
    return clip;
}

// Overwriting the property fixes both tracks at three channels, so their values must hold three
// floats per key. The caller's interpolation is kept.
void AnimationClip::SetRootMotion(AnimationTrack position, AnimationTrack rotation) {
    position.property = AnimatedProperty::LocalPosition;
    rotation.property = AnimatedProperty::LocalRotation;
    _rootPosition = std::move(position);
    _rootRotation = std::move(rotation);
}

void AnimationClip::Finish(const std::string& where) {
    const detail::AnimJsonReader reader(where);
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // lengths.
    if (!(_length > 0)) {
        reader.Fail("length", "must be above 0 seconds");
    }
    // These counts are checked before any slopes are prepared, because Slope indexes values by key
    // number and would read past the end on a mismatch.
    for (std::size_t i = 0; i < _tracks.size(); ++i) {
        const AnimationTrack& track = _tracks[i];
        if (track.times.empty() || track.values.size() != track.times.size() * track.Channels()) {
            reader.Fail(detail::Element("tracks", i), "keys and values do not match");
        }
    }
    for (AnimationTrack& track : _tracks) {
        track.PrepareSlopes();
    }
    _rootPosition.PrepareSlopes();
    _rootRotation.PrepareSlopes();
    for (std::size_t i = 0; i < _events.size(); ++i) {
        if (_events[i].time < 0 || _events[i].time > _length || _events[i].method.empty()) {
            reader.Fail(detail::Element("events", i), "needs a method and a time within the clip");
        }
    }
    // Stable, so events sharing a time keep the order in which they were added.
    std::stable_sort(_events.begin(), _events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// The zeroed buffers make a missing position track yield the origin and a missing rotation track
// yield no turn. Angles are blended per channel, not along the shortest arc: linear keys of 350
// and 10 degrees pass through 180 halfway.
void AnimationClip::SampleRoot(float time, Vector3& position, Quaternion& rotation) const {
    const float t = std::clamp(time, 0.0f, _length);
    float p[3] = {0, 0, 0};
    float r[3] = {0, 0, 0};
    if (!_rootPosition.times.empty()) {
        _rootPosition.Sample(t, p);
    }
    if (!_rootRotation.times.empty()) {
        _rootRotation.Sample(t, r);
    }
    position = {p[0], p[1], p[2]};
    rotation = Quaternion::Euler(r[0], r[1], r[2]);
}

// Both times are clamped to the clip, so a step across the loop point has to be split by the
// caller: on a 1 s clip, 0.9 to 1.1 yields only the last 0.1 s.
void AnimationClip::RootDelta(float from, float to, Vector3& deltaPosition, Quaternion& deltaRotation) const {
    Vector3 p0;
    Vector3 p1;
    Quaternion q0;
    Quaternion q1;
    SampleRoot(from, p0, q0);
    SampleRoot(to, p1, q1);
    const Quaternion inverse = q0.Inverse();
    // Undoing the starting rotation makes the step relative to where the root faced. After a half
    // turn about Y, a clip-space move of (0, 0, 2) becomes (0, 0, -2).
    deltaPosition = inverse * (p1 - p0);
    deltaRotation = (inverse * q1).Normalized();
}

}  // namespace engine
