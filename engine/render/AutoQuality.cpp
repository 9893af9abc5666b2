/*
 * Judges frame times in windows and moves along a ladder of quality steps, one step at a time.
 * SetCeiling builds the ladder and starts at step 0, the best; ReportFrame gathers frames until a
 * window is full, then lets the median decide whether Move goes down, up or nowhere. One slow
 * window is enough to go down, while going up takes a run of fast ones, which damps flicker
 * between two steps.
 */
#include "engine/render/AutoQuality.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
constexpr int MinimumWindowFrames = 5;
}  // namespace

AutoQuality::AutoQuality(Tuning tuning) : _tuning(tuning), _raiseWait(tuning.raiseAfterSeconds) {
    SetCeiling(GraphicsQuality::High());
}

std::vector<GraphicsQuality> AutoQuality::Ladder(const GraphicsQuality& ceiling) {
    auto step = [&](float scale, int msaa, int shadowSize, int shadowInterval) {
        GraphicsQuality q = ceiling;
        q.renderScale = std::min(ceiling.renderScale, scale);
        q.msaaSamples = msaa;
        q.shadowMapSize = std::min(ceiling.shadowMapSize, shadowSize);
        q.shadowInterval = std::max(ceiling.shadowInterval, shadowInterval);
        return q;
    };
    std::vector<GraphicsQuality> steps;
    if (ceiling.shadows) {
        steps = {step(1.0f, 4, 2048, 1), step(1.0f, 0, 2048, 1), step(0.85f, 0, 1024, 2),
                 step(0.7f, 0, 1024, 3)};
        GraphicsQuality noShadows = step(0.7f, 0, 1024, 3);
        noShadows.shadows = false;
        noShadows.particleStride = std::max(2, ceiling.particleStride);
        steps.push_back(noShadows);
        noShadows.renderScale = std::min(ceiling.renderScale, 0.55f);
        steps.push_back(noShadows);
    } else {
        steps = {step(1.0f, 0, 0, 1), step(0.85f, 0, 0, 1), step(0.7f, 0, 0, 1), step(0.55f, 0, 0, 1)};
    }
    return steps;
}

void AutoQuality::SetCeiling(const GraphicsQuality& ceiling) {
    _steps = Ladder(ceiling);
    _step = 0;
    _window.clear();
    _windowSeconds = 0;
    _fastFor = 0;
    _raiseWait = _tuning.raiseAfterSeconds;
    _lastMoveWasRaise = false;
}

// Steps are numbered from the best (0) down: +1 lowers the quality, -1 raises it.
bool AutoQuality::Move(int by) {
    const int next = std::clamp(_step + by, 0, StepCount() - 1);
    if (next == _step) {
        return false;
    }
    // With the default tuning the wait grows 3, 6, 12, 24, 48, 60 seconds; SetCeiling resets it.
    if (by > 0 && _lastMoveWasRaise) {
        // The last raise did not hold: wait longer before the next one.
        _raiseWait = std::min(_raiseWait * 2, _tuning.longestRaiseWaitSeconds);
    }
    _lastMoveWasRaise = by < 0;
    _step = next;
    return true;
}

bool AutoQuality::ReportFrame(double seconds) {
    _window.push_back(seconds);
    _windowSeconds += seconds;
    // A window ends after its frames, or after a second of slow ones (with a few to judge by).
    const int frames = static_cast<int>(_window.size());
    if (frames < _tuning.windowFrames && (_windowSeconds < 1.0 || frames < MinimumWindowFrames)) {
        return false;
    }
    const double total = std::exchange(_windowSeconds, 0.0);
    std::nth_element(_window.begin(), _window.begin() + static_cast<std::ptrdiff_t>(_window.size() / 2),
                     _window.end());
    const double median = _window[_window.size() / 2];
    _window.clear();
    if (median > _tuning.slowSeconds) {
        _fastFor = 0;
        return Move(+1);
    }
    // A median between the two limits moves nothing but resets the run. At 60 Hz a window of 20
    // frames adds about 0.33 s, so 3 s takes some nine windows.
    _fastFor = median <= _tuning.fastSeconds ? _fastFor + total : 0;
    if (_fastFor >= _raiseWait) {
        _fastFor = 0;
        return Move(-1);
    }
    return false;
}

}  // namespace engine
