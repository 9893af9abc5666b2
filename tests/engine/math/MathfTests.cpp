/*
 * Checks the scalar helpers of Mathf against worked values, with angles in degrees. The wrapping
 * and stepping tests use fixed tables or single calls, while the SmoothDamp tests feed the
 * returned position and the velocity, passed by reference, back into the next call. Those
 * simulations run once per frame length in the FrameRates list, so a result that holds at one time
 * step is also tried at much finer and coarser ones. Angle results that may differ by a whole turn
 * are compared through DeltaAngle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

struct AnglePair {
    float current;
    float target;
    float expected;
};

// The expected values lie above -180 and up to 180 inclusive, so an exact half turn is positive
// from either side: 0 to -180 gives 180. From -10 to 190 the raw gap is 200, which becomes 200 -
// 360 = -160.
TEST(MathfTest, DeltaAngleTakesTheShortWayRound) {
    const std::vector<AnglePair> cases = {
        {0, 90, 90},   {0, 270, -90},  {350, 10, 20},    {10, 350, -20},
        {0, 180, 180}, {0, -180, 180}, {720, 45, 45},    {-10, 190, -160},
        {0, 540, 180}, {45, 405, 0},   {-720, -725, -5}, {0, -0.0001f, -0.0001f},
    };
    for (const AnglePair& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-3f)
            << "current=" << c.current << " target=" << c.target;
    }
}

TEST(MathfTest, RepeatStaysInHalfOpenRangeAndGuardsBadLength) {
    // Tiny negatives are the hard inputs: -1e-7 + 360 rounds to exactly 360 in float, which the
    // half-open range must exclude.
    for (const float t : {-1e-7f, -1e-3f, 0.0f, 359.9999f, 360.0f, 720.0f, -360.0f, 1e7f}) {
        const float r = Mathf::Repeat(t, 360.0f);
        EXPECT_GE(r, 0.0f) << t;
        EXPECT_LT(r, 360.0f) << t;
    }
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3.0f), 1.5f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-0.5f, 3.0f), 2.5f);
    EXPECT_EQ(Mathf::Repeat(5.0f, 0.0f), 0.0f);
    EXPECT_EQ(Mathf::Repeat(5.0f, -2.0f), 0.0f);
    EXPECT_EQ(Mathf::Repeat(NAN, 3.0f), 0.0f);
}

TEST(MathfTest, PingPongBouncesBetweenZeroAndLength) {
    // With length 2 the pattern has a period of 4: 3 is one past the top and comes back to 1, 4 is
    // 0 again, and -1 mirrors to 1.
    const std::vector<std::pair<float, float>> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 1},
                                                        {4, 0}, {5, 1}, {-1, 1}};
    for (const auto& [t, expected] : cases) {
        EXPECT_FLOAT_EQ(Mathf::PingPong(t, 2.0f), expected) << t;
    }
    EXPECT_EQ(Mathf::PingPong(3.0f, 0.0f), 0.0f);
}

TEST(MathfTest, MoveTowardsNeverOvershoots) {
    EXPECT_EQ(Mathf::MoveTowards(0, 1, 2), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(1, 0, 0.3f), 0.7f);
    EXPECT_EQ(Mathf::MoveTowards(5, 5, 0.1f), 5.0f);

    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
    // The gap is 20 and the step 30, so the call must stop at the target. DeltaAngle accepts
    // either 10 or 370 as that target.
    EXPECT_NEAR(Mathf::DeltaAngle(Mathf::MoveTowardsAngle(350, 10, 30), 10), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5.0f);
}

TEST(MathfTest, LerpsClampOrExtrapolate) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 3.0f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 3.0f), 8.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 9), 1.0f);
    // An empty range has no fraction to report, so 0 is expected instead of 0/0.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 3), 0.0f);
    // 350 -> 10 passes through 360, not back through 180.
    EXPECT_NEAR(Mathf::DeltaAngle(Mathf::LerpAngle(350, 10, 0.5f), 0), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.25f), 355.0f);
}

TEST(MathfTest, ClampAndSign) {
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp(1.5f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Negative zero counts as zero, so its sign bit must not turn the result to -1.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
}

TEST(MathfTest, ApproximatelyScalesWithMagnitude) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    // A gap of 0.5 passes at 1e6, while 1e-5 already fails at 1. Near zero just the tiniest
    // difference passes.
    const std::vector<Case> cases = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false}, {0.0f, 0.0f, true},
        {0.0f, 1e-45f, true},       {0.0f, 1e-30f, false},   {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {-1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

class SmoothDampFrameRate : public ::testing::TestWithParam<float> {};

TEST_P(SmoothDampFrameRate, ConvergesWithoutOvershoot) {
    const float dt = GetParam();
    for (const float target : {10.0f, -10.0f}) {
        float current = 0.0f;
        float velocity = 0.0f;
        float previousDistance = std::abs(target);
        for (float t = 0; t < 5.0f; t += dt) {
            current = Mathf::SmoothDamp(current, target, velocity, 0.3f, dt);
            const float distance = std::abs(target - current);
            // Multiplying by target makes one check serve both directions: for target -10, a
            // current of -11 gives 110, above 100.
            ASSERT_LE(current * target, target * target) << "overshot at t=" << t;
            ASSERT_LE(distance, previousDistance + 1e-5f) << "moved away at t=" << t;
            ASSERT_TRUE(std::isfinite(velocity));
            previousDistance = distance;
        }
        EXPECT_NEAR(current, target, 1e-3f);
    }
}

TEST_P(SmoothDampFrameRate, RespectsMaxSpeed) {
    const float dt = GetParam();
    float current = 0.0f;
    float velocity = 0.0f;
    for (float t = 0; t < 2.0f; t += dt) {
        // At 4 units per second for about 2 seconds the target at 100 stays out of reach, so the
        // speed limit governs the run.
        const float next = Mathf::SmoothDamp(current, 100.0f, velocity, 0.5f, dt, 4.0f);
        ASSERT_LE(next - current, 4.0f * dt * 1.001f + 1e-5f);
        current = next;
    }
}

TEST_P(SmoothDampFrameRate, IncomingVelocityDoesNotCarryPastTarget) {
    const float dt = GetParam();
    float current = 0.0f;
    // The starting velocity would cover the distance of 1 in 0.02 seconds, far sooner than the
    // smoothing would stop it.
    float velocity = 50.0f;
    for (int i = 0; i < 200; ++i) {
        current = Mathf::SmoothDamp(current, 1.0f, velocity, 0.2f, dt);
        ASSERT_LE(current, 1.0f);
    }
    EXPECT_NEAR(current, 1.0f, 1e-3f);
}

// The longest steps exceed the smooth times used above, so one step spans the whole easing.
INSTANTIATE_TEST_SUITE_P(FrameRates, SmoothDampFrameRate,
                         ::testing::Values(1.0f / 240, 1.0f / 144, 1.0f / 60, 1.0f / 30, 0.1f, 0.25f, 1.0f));

TEST(MathfTest, SmoothDampIgnoresNonPositiveDeltaTime) {
    float velocity = 3.0f;
    EXPECT_EQ(Mathf::SmoothDamp(2.0f, 10.0f, velocity, 0.3f, 0.0f), 2.0f);
    EXPECT_EQ(Mathf::SmoothDamp(2.0f, 10.0f, velocity, 0.3f, -0.1f), 2.0f);
    EXPECT_EQ(velocity, 3.0f);
    // A zero smooth time is floored rather than dividing by zero.
    EXPECT_TRUE(std::isfinite(Mathf::SmoothDamp(2.0f, 10.0f, velocity, 0.0f, 0.016f)));
}

TEST(MathfTest, SmoothDampAngleTurnsTheShortWay) {
    float current = 350.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 300; ++i) {
        const float next = Mathf::SmoothDampAngle(current, 10.0f, velocity, 0.2f, 1.0f / 60);
        // The short way climbs from 350 towards 370, so a falling value means the turn went down
        // through 180.
        ASSERT_GE(next, current - 1e-4f) << "turned the long way";
        current = next;
    }
    EXPECT_NEAR(Mathf::DeltaAngle(current, 10.0f), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
