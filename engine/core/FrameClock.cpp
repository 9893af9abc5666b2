/*
 * Produces frame lengths one call ahead: the upcoming one waits in _next, so Peek can show it
 * before Next hands it out and adds it to the elapsed time that schedules hitches.
 */
#include "engine/core/FrameClock.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"

namespace engine {

FrameClock::FrameClock(double fps, double jitter, std::uint64_t seed)
    : _fps(fps), _jitter(jitter), _random(seed ^ 0xC10CC10CC10CC10Cull) {
    // The negated test also rejects NaN, which fails every comparison.
    if (!(fps > 0 && std::isfinite(fps))) {
        throw ArgumentOutOfRangeError("fps");
    }
    if (!(jitter >= 0 && jitter <= 0.9)) {
        throw ArgumentOutOfRangeError("jitter");
    }
    _hitchAt = HitchPeriod + (_random.Value() * 2 - 1) * HitchSpread;
    _next = Draw();
}

double FrameClock::Next() {
    const double frame = _next;
    _elapsed += frame;
    _next = Draw();
    return frame;
}

double FrameClock::Draw() {
    const double period = 1.0 / _fps;
    if (_jitter == 0) {
        return period;
    }
    if (_elapsed >= _hitchAt) {
        // The next hitch comes due 2 to 5 s after this one starts (3.5 ± 1.5).
        _hitchAt = _elapsed + HitchPeriod + (_random.Value() * 2 - 1) * HitchSpread;
        return std::max(HitchSeconds, period);
    }
    return period * (1 + (_random.Value() * 2 - 1) * _jitter);
}

}  // namespace engine
