#pragma once

#include <vector>

#include "engine/render/RenderService.h"

namespace engine {

/// Steps the drawn quality down until frames keep the display's pace, and back up when they have
/// kept it for a while: render scale, multisampling and shadow resolution and rate, never above
/// the ceiling (the player's graphics setting). Fed the time between shown frames.
class AutoQuality {
public:
    struct Tuning {
        /// Frames judged together (or fewer, when they take a second); their median decides (one
        /// slow frame, a level load, does not).
        int windowFrames = 20;
        /// A window whose median frame is slower than this steps down (a 60 Hz display missing
        /// more frames than it keeps).
        double slowSeconds = 1.0 / 45;
        /// Windows this fast in a row for `raiseAfterSeconds` try one step up.
        double fastSeconds = 1.0 / 55;
        double raiseAfterSeconds = 3;
        /// A step up that had to be taken back waits twice as long before the next try, up to this.
        double longestRaiseWaitSeconds = 60;
    };

    AutoQuality() : AutoQuality(Tuning{}) {}
    explicit AutoQuality(Tuning tuning);

    /// The steps from `ceiling` down; starts (again) at the top when the ceiling changes.
    void SetCeiling(const GraphicsQuality& ceiling);
    /// One shown frame's duration in seconds. True when the step changed.
    bool ReportFrame(double seconds);

    const GraphicsQuality& Current() const { return _steps[static_cast<std::size_t>(_step)]; }
    int Step() const { return _step; }
    int StepCount() const { return static_cast<int>(_steps.size()); }

    /// The ladder below a ceiling, best first: with shadows, the ceiling with 4x multisampling,
    /// then without, then smaller and rarer shadow maps at lower scales, then no shadows; without
    /// shadows, the scale steps alone.
    static std::vector<GraphicsQuality> Ladder(const GraphicsQuality& ceiling);

private:
    bool Move(int by);

    Tuning _tuning;
    std::vector<GraphicsQuality> _steps;
    int _step = 0;
    std::vector<double> _window;
    double _windowSeconds = 0;
    double _fastFor = 0;
    double _raiseWait;
    bool _lastMoveWasRaise = false;
};

}  // namespace engine
