/*
 * Steps the engine by known amounts and compares the Time facade with what a counting component
 * saw inside its hooks. The tests cover time scaling, the length reported in each phase, the cap
 * on long frames and the rejection of settings the loop cannot run with. Unless a test passes its
 * own length to Step, a frame is 1/60 s and a physics step 0.02 s. The last tests use no fixture,
 * because they need to control whether an engine exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {
namespace {

/// Counts the frame hooks and keeps what Time said inside them.
class Clock : public Component {
public:
    int fixedUpdates = 0;
    int updates = 0;
    // The starting values differ from what the tests expect, so a hook that did not run cannot
    // pass by accident.
    float fixedDelta = -1;
    bool fixedInStep = false;
    float updateDelta = -1;
    bool updateInStep = true;

    void FixedUpdate() override {
        ++fixedUpdates;
        fixedDelta = Time::DeltaTime();
        fixedInStep = Time::InFixedTimeStep();
    }
    void Update() override {
        ++updates;
        updateDelta = Time::DeltaTime();
        updateInStep = Time::InFixedTimeStep();
    }
};

class TimeTest : public EngineFixture {
protected:
    Clock& _clock = CreateObject("Clock").AddComponent<Clock>();
};

struct ScaleCase {
    float timeScale;
    int fixedUpdates;  // over 60 frames of 1/60 s with a 0.02 s step
};

class TimeScaleTest : public TimeTest, public ::testing::WithParamInterface<ScaleCase> {};

// Sixty frames are one second of real time. At scale 0.5 that is 0.5 s of game time, and 0.5 /
// 0.02 gives 25 physics steps, while Update still runs 60 times.
TEST_P(TimeScaleTest, PhysicsStepsFollowScaledTime) {
    Time::SetTimeScale(GetParam().timeScale);
    StepFrames(60);
    EXPECT_EQ(_clock.fixedUpdates, GetParam().fixedUpdates);
    EXPECT_EQ(_clock.updates, 60);
    EXPECT_FLOAT_EQ(_clock.updateDelta, GetParam().timeScale / 60.0f);
    EXPECT_NEAR(Time::GameTime(), GetParam().timeScale, 1e-5);
    EXPECT_NEAR(Time::UnscaledTime(), 1.0, 1e-9);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-9);  // headless: real time is unscaled time
    EXPECT_EQ(Time::FrameCount(), 60u);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 50}, ScaleCase{0.5f, 25}, ScaleCase{0.0f, 0},
                                           ScaleCase{2.0f, 100}));

TEST_F(TimeTest, DeltaTimeIsTheFixedStepInsideFixedUpdate) {
    StepFrames(3);
    EXPECT_FLOAT_EQ(_clock.fixedDelta, 0.02f);
    EXPECT_TRUE(_clock.fixedInStep);
    EXPECT_FLOAT_EQ(_clock.updateDelta, 1.0f / 60.0f);
    EXPECT_FALSE(_clock.updateInStep);
    // Between frames the flag has to be down again.
    EXPECT_FALSE(Time::InFixedTimeStep());
}

TEST_F(TimeTest, LongFrameCatchesUpAtMostTheMaximumDeltaTime) {
    // The frame counts as 0.25 s of game time, which holds 12.5 steps of 0.02 s, so 12 run.
    // Unscaled time still takes the full second.
    GetEngine().Step(1.0);
    EXPECT_EQ(_clock.fixedUpdates, 12);  // a quarter second of physics
    EXPECT_NEAR(Time::UnscaledTime(), 1.0, 1e-9);
    EXPECT_FLOAT_EQ(_clock.updateDelta, 0.25f);
}

// A slow device keeps real time with several physics steps a frame, down to four frames a second.
TEST_F(TimeTest, SlowFramesKeepGameTimeWithRealTimeDownToTheCap) {
    // At 4 frames a second each frame lasts 0.25 s, exactly the cap, so no time is lost yet.
    for (const double fps : {20.0, 15.0, 10.0, 4.0}) {
        SCOPED_TRACE(fps);
        const double gameStart = Time::GameTime();
        const int stepsStart = _clock.fixedUpdates;
        for (int frame = 0; frame < static_cast<int>(3 * fps); ++frame) {
            GetEngine().Step(1.0 / fps);
        }
        EXPECT_NEAR(Time::GameTime() - gameStart, 3.0, 1e-4);
        // Three seconds hold 150 steps; one either way is allowed for a part of a step at the
        // start or end of the span.
        EXPECT_NEAR(_clock.fixedUpdates - stepsStart, 150, 1);
    }
    const double before = Time::GameTime();
    GetEngine().Step(0.4);  // below the cap time slows
    EXPECT_NEAR(Time::GameTime() - before, 0.25, 1e-6);
}

TEST_F(TimeTest, StepSecondsRunsWholeFrames) {
    // Half a second is 30 frames of 1/60 s.
    StepSeconds(0.5);
    EXPECT_EQ(Time::FrameCount(), 30u);
    StepSeconds(0);
    EXPECT_EQ(Time::FrameCount(), 30u);
}

TEST_F(TimeTest, RejectsClockSettingsThatWouldStallTheLoop) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    // A finite positive scale can be refused too: 1000 is too large, as 1e-9 below is too small
    // for a step.
    for (float scale : {-1.0f, NaN, Inf, 1000.0f}) {
        EXPECT_THROW(Time::SetTimeScale(scale), ArgumentOutOfRangeError) << scale;
    }
    for (float step : {0.0f, -0.02f, NaN, Inf, 1e-9f}) {
        EXPECT_THROW(Time::SetFixedDeltaTime(step), ArgumentOutOfRangeError) << step;
    }
    for (double seconds : {-0.1, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(GetEngine().Step(seconds), ArgumentOutOfRangeError) << seconds;
    }
    // A refused value must leave the old setting in place, and a refused Step must not count as a
    // frame.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(Time::FixedDeltaTime(), 0.02f);
    EXPECT_EQ(Time::FrameCount(), 0u);
    StepFrames(1);
    EXPECT_EQ(_clock.updates, 1);
}

TEST(EngineConfigTest, RejectsFrameTimesThatWouldStallTheLoop) {
    for (double frameTime : {0.0, -1.0, std::nan("")}) {
        EngineConfig config;
        config.frameTime = frameTime;
        EXPECT_THROW(Engine{config}, ArgumentOutOfRangeError) << frameTime;
    }
    Engine engine;  // a failed construction leaves no engine behind
    // The new engine has to become the current one, even after three constructors that threw.
    EXPECT_EQ(Engine::CurrentOrNull(), &engine);
}

TEST(EngineConfigTest, TimeFacadeWithoutAnEngineIsAClearError) {
    // No engine is alive in this test, so the call has none to ask.
    EXPECT_THROW(Time::DeltaTime(), InvalidOperationError);
}

}  // namespace
}  // namespace engine::testing
