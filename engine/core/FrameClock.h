#pragma once

#include <cstdint>

#include "engine/core/Random.h"

namespace engine {

/// The frame times of a device's display clock, for runs that step the game as such a device
/// would without waiting for it: a fixed rate, or a seeded jitter around it with an occasional
/// long frame (a hitch). The same settings and seed give the same frame times.
class FrameClock {
public:
    /// A hitch: one frame of this many seconds...
    static constexpr double HitchSeconds = 0.1;
    /// ...every this many seconds of clock time, give or take `HitchSpread`.
    static constexpr double HitchPeriod = 3.5;
    static constexpr double HitchSpread = 1.5;

    /// `fps` frames a second [Limit: > 0, finite]; `jitter` the largest share by which a frame may
    /// be shorter or longer than 1/fps [Limit: 0..0.9]; with jitter, hitches too.
    FrameClock(double fps, double jitter = 0, std::uint64_t seed = 1);

    /// The length of the next frame, in seconds.
    double Next();
    /// The length the next call of Next returns.
    double Peek() const { return _next; }
    double Fps() const { return _fps; }
    double Jitter() const { return _jitter; }

private:
    double Draw();

    double _fps;
    double _jitter;
    RandomGenerator _random;
    double _elapsed = 0;
    double _hitchAt = 0;
    double _next = 0;
};

}  // namespace engine
