#pragma once

#include <cstdint>

namespace engine {

/// Timed waits and delayed destruction count a time within this many seconds of its due time as
/// due, so that a delay of N frames' worth fires on the Nth frame although frame lengths are floats.
inline constexpr double TimeEpsilon = 1e-6;

/// The clocks of one engine. Game time is scaled by the time scale; unscaled time is not; real
/// time is wall-clock time in a windowed run and, for repeatable runs, equals unscaled time in a
/// headless run. All values in seconds.
class TimeState {
public:
    double gameTime = 0;           ///< scaled seconds since the engine started
    double unscaledTime = 0;       ///< unscaled seconds since the engine started
    double realTime = 0;           ///< real seconds since the engine started
    double fixedTime = 0;          ///< game time of the current or last physics step
    float deltaTime = 0;           ///< scaled length of this frame (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;   ///< unscaled length of this frame
    float frameDeltaTime = 0;      ///< scaled length of this frame, also inside FixedUpdate
    float fixedDeltaTime = 0.02f;  ///< physics step [Limit: MinFixedDeltaTime..1]
    /// Longest frame the physics loop catches up on (12 steps of 0.02 s); a longer one slows the game.
    float maximumDeltaTime = 0.25f;
    float timeScale = 1;           ///< [Limit: 0..MaxTimeScale]
    std::uint64_t frameCount = 0;  ///< frames begun since the engine started
    std::uint64_t physicsStepCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

/// Facade over the current engine's clocks, for game code.
class Time {
public:
    /// Scaled game seconds since start; stands still at time scale 0.
    static double GameTime();
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    /// The scaled frame length; inside FixedUpdate the fixed step.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    /// Shortest physics step; shorter ones would run thousands of steps per frame.
    static constexpr float MinFixedDeltaTime = 1e-4f;
    /// Largest time scale; it bounds the physics steps one frame has to catch up on.
    static constexpr float MaxTimeScale = 100.0f;

    static float FixedDeltaTime();
    /// [Limit: MinFixedDeltaTime..1 s]; throws ArgumentOutOfRangeError otherwise.
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    /// Scales game time; 0 pauses physics and game-time routines. [Limit: 0..MaxTimeScale]; throws
    /// ArgumentOutOfRangeError otherwise.
    static void SetTimeScale(float scale);
    static std::uint64_t FrameCount();
    static bool InFixedTimeStep();
};

}  // namespace engine
