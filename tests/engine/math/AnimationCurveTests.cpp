/*
 * Checks curves that interpolate between keys, each with a time, a value, an in tangent and an out
 * tangent, in that order. Between two keys the value follows a cubic Hermite segment; outside them
 * it holds the nearest end value. The tests go from curves with no or one key to exact shapes,
 * sorted insertion, jumps at a shared time and rejected times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Errors.h"
#include "engine/math/AnimationCurve.h"

namespace engine {
namespace {

TEST(AnimationCurveTest, EmptyAndSingleKeyCurves) {
    const AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.Duration(), 0.0f);

    // One key makes a constant; its tangents of 5 must have no effect on either side.
    const AnimationCurve single{{2.0f, 7.0f, 5.0f, 5.0f}};
    for (const float t : {-10.0f, 2.0f, 3.0f, 1e9f}) {
        EXPECT_EQ(single.Evaluate(t), 7.0f) << t;
    }
}

TEST(AnimationCurveTest, HoldsEndValuesOutsideTheKeys) {
    // Steep tangents at the ends must not extrapolate.
    const AnimationCurve curve{{1.0f, 2.0f, 10.0f, 10.0f}, {3.0f, -4.0f, -10.0f, -10.0f}};
    EXPECT_EQ(curve.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(-1e6f), 2.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(3.0f), -4.0f);
    EXPECT_EQ(curve.Evaluate(100.0f), -4.0f);
    // NaN compares false with everything, so it must not get as far as the search for a segment;
    // it yields the first value.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 2.0f);
    EXPECT_EQ(curve.Duration(), 2.0f);
}

TEST(AnimationCurveTest, HermiteWithSlopeTangentsIsTheStraightLine) {
    // The slope is (-7 - 3) / (4 + 1) = -2. The step of 0.125 is exact in binary, so the loop also
    // hits the last key at 4.
    const AnimationCurve line = AnimationCurve::Linear(-1.0f, 3.0f, 4.0f, -7.0f);
    for (float t = -1.0f; t <= 4.0f; t += 0.125f) {
        EXPECT_NEAR(line.Evaluate(t), 3.0f - 2.0f * (t + 1.0f), 1e-5f) << t;
    }
    // Three collinear keys, given out of order, stay on the line too.
    const AnimationCurve threeKeys{{2, 4, 2, 2}, {0, 0, 2, 2}, {1, 2, 2, 2}};
    for (float t = 0.0f; t <= 2.0f; t += 0.1f) {
        EXPECT_NEAR(threeKeys.Evaluate(t), 2.0f * t, 1e-5f) << t;
    }
}

TEST(AnimationCurveTest, HermiteUsesOutTangentOfLeftKeyAndInTangentOfRightKey) {
    // Only the tangents facing the segment matter: the unused ones are set to nonsense.
    const AnimationCurve curve{{0, 0, 999, 1}, {1, 1, 3, -999}};
    // h10 * m0 + h01 * v1 + h11 * m1 at s = 0.5: 0.125 * 1 + 0.5 * 1 - 0.125 * 3.
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.25f, 1e-6f);
    // Slope near the left key follows its out tangent.
    EXPECT_NEAR((curve.Evaluate(1e-3f) - curve.Evaluate(0.0f)) / 1e-3f, 1.0f, 1e-2f);

    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 10, 2, 20);
    // Halfway between 10 and 20 by symmetry.
    EXPECT_NEAR(ease.Evaluate(1.0f), 15.0f, 1e-5f);
    // Tells the ease from a straight line: the flat start gives about 10.0008 here, a line would
    // give 10.05 and miss the tolerance.
    EXPECT_NEAR(ease.Evaluate(0.01f), 10.0f, 1e-2f);
    EXPECT_NEAR(ease.Evaluate(1.99f), 20.0f, 1e-2f);

    const AnimationCurve flat = AnimationCurve::Constant(0, 5, 3);
    EXPECT_EQ(flat.Evaluate(2.5f), 3.0f);
}

TEST(AnimationCurveTest, AddKeyKeepsKeysSortedAndReportsIndex) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(5, 50), 0);
    // Indices are those at the time of the call: key 1 goes in front and pushes key 5 to index 1,
    // then key 3 takes that place and pushes it to 2.
    EXPECT_EQ(curve.AddKey(1, 10), 0);
    EXPECT_EQ(curve.AddKey(3, 30), 1);
    EXPECT_EQ(curve.AddKey(Keyframe{9, 90}), 3);
    ASSERT_EQ(curve.Length(), 4);
    for (int i = 1; i < curve.Length(); ++i) {
        EXPECT_LT(curve.Keys()[i - 1].time, curve.Keys()[i].time);
    }
    EXPECT_EQ(curve.Evaluate(3), 30.0f);
    EXPECT_EQ(curve.Evaluate(9), 90.0f);
}

TEST(AnimationCurveTest, KeysSharingATimeMakeAJump) {
    AnimationCurve curve{{0, 0}, {1, 1}, {2, 1}};
    // A key with a time already present goes behind the existing one. The segment on the left then
    // ends at 1, the one on the right starts at 5, and the shared time itself yields the later
    // key.
    EXPECT_EQ(curve.AddKey(1, 5), 2);
    EXPECT_LT(curve.Evaluate(0.999f), 1.01f);
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    EXPECT_GT(curve.Evaluate(1.001f), 4.9f);

    // Start and end share a time, so a slope would be 8 / 0; the result is a step instead.
    const AnimationCurve step = AnimationCurve::Linear(2, 0, 2, 8);
    EXPECT_EQ(step.Evaluate(1.9f), 0.0f);
    EXPECT_EQ(step.Evaluate(2.0f), 8.0f);
}

TEST(AnimationCurveTest, InfiniteTangentHoldsLeftValue) {
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve curve{{0, 1, 0, inf}, {1, 3, 0, 0}};
    // An infinite tangent in the Hermite formula would give infinity or NaN, so the segment holds
    // its left value until the right key's time.
    EXPECT_EQ(curve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);
}

TEST(AnimationCurveTest, NonFiniteKeyTimeIsRejected) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AnimationCurve curve{{0, 0}, {1, 1}};
    // NaN can't be put in order, so it would break the sorting that the search relies on. A
    // refused key leaves the curve at two keys.
    EXPECT_THROW(curve.AddKey(nan, 3), ArgumentOutOfRangeError);
    EXPECT_THROW(curve.AddKey(std::numeric_limits<float>::infinity(), 3), ArgumentOutOfRangeError);
    EXPECT_EQ(curve.Length(), 2);
    // The parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_THROW(AnimationCurve({{0, 0}, {nan, 1}}), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace engine
