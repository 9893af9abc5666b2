#pragma once

#include <cstdint>

namespace engine {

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
    float fixedDeltaTime = 0.02f;  ///< physics step [Limit: > 0]
    float maximumDeltaTime = 1.0f / 3.0f;  ///< longest frame the physics loop catches up on
    float timeScale = 1;                   ///< [Limit: >= 0]
    std::uint64_t frameCount = 0;          ///< frames begun since the engine started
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
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    /// Scales game time; 0 pauses physics and game-time routines. [Limit: >= 0]
    static void SetTimeScale(float scale);
    static std::uint64_t FrameCount();
    static bool InFixedTimeStep();
};

}  // namespace engine
