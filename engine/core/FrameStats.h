#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

/// Distribution of one section's time over the recorded frames, in microseconds.
struct SectionStats {
    double mean = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

/// Records the frame timer's figures frame by frame and sums them up. Turns the engine's frame
/// timer on while it lives; `Record()` after each `Engine::Step()` keeps that frame.
class FrameStats {
public:
    explicit FrameStats(Engine& engine);
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    /// Keeps the times of the frame that just ran, and the seconds of play it covered.
    void Record();
    std::size_t FrameCount() const { return _frames.size(); }
    const std::vector<FrameTimes>& Frames() const { return _frames; }

    /// Statistics of `section` over the frames from `firstFrame` on (0: all recorded frames).
    SectionStats Section(FrameSection section, std::size_t firstFrame = 0) const;
    /// The same for the whole frame.
    SectionStats Total(std::size_t firstFrame = 0) const;
    /// The same for the main thread's CPU time per frame: where its p99 stays near its p50 while
    /// the total's does not, the slow frames waited rather than worked.
    SectionStats Cpu(std::size_t firstFrame = 0) const;
    /// Seconds of play the recorded frames covered (their unscaled frame lengths: what the player
    /// sat through, paused or not).
    double PlaySeconds() const { return _playSeconds; }
    /// The main thread's CPU milliseconds per second of play over all recorded frames: the energy
    /// a run costs, whatever the frame rate; 0 before any frame.
    double CpuMsPerSecondOfPlay() const;

    /// The report: a summary (mean, p50, p99 and max per section, for the whole frame and for its
    /// CPU time, in microseconds), every frame's times and every frame's CPU time, as JSON.
    std::string ToJson() const;
    /// Writes `ToJson()` to `path` (replaced whole); an error text, empty on success.
    std::string Save(const std::string& path) const;

    /// "total", "events", "physics", ...: the names used in the report.
    static const char* SectionName(FrameSection section);

private:
    template <class Pick>
    SectionStats Stats(std::size_t firstFrame, Pick pick) const;

    Engine& _engine;
    std::vector<FrameTimes> _frames;
    double _playSeconds = 0;
    double _cpuSeconds = 0;
};

}  // namespace engine
