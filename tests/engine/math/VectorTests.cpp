/*
 * Checks Vector3 and Vector2 arithmetic, directions, angles and stepping, mostly with small inputs
 * whose results can be worked out by hand. EXPECT_EQ on vectors goes through their approximate
 * operator==, so Near is used where a different tolerance is wanted. Vectors of length 1e-5 or
 * less count as having no direction, a rule that recurs in normalizing, angles and projection.
 * RotateTowards takes its turn in radians, whereas the angle functions return degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "tests/engine/math/MathTestUtil.h"

namespace engine {
namespace {

using engine::testing::Near;

TEST(Vector3Test, NormalizedHasNoDirectionAtOrBelowThreshold) {
    EXPECT_EQ(Vector3(1e-5f, 0, 0).Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector3(0, 0, 0).Normalized(), Vector3::Zero());
    // Just above the threshold the direction must come back at full unit length.
    EXPECT_TRUE(Near(Vector3(1.1e-5f, 0, 0).Normalized(), Vector3::Right(), 1e-6f));
    EXPECT_TRUE(Near(Vector3(0, 3, 4).Normalized(), Vector3(0, 0.6f, 0.8f), 1e-6f));

    Vector3 v(0, -7, 0);
    v.Normalize();
    EXPECT_EQ(v, Vector3::Down());
    EXPECT_NEAR(Vector3::Normalize({1e3f, -2e3f, 5e2f}).Magnitude(), 1.0f, 1e-6f);
}

TEST(Vector2Test, NormalizedHasNoDirectionAtOrBelowThreshold) {
    EXPECT_EQ(Vector2(0, 1e-5f).Normalized(), Vector2::Zero());
    EXPECT_EQ(Vector2(0, 1.1e-5f).Normalized(), Vector2::Up());
    EXPECT_EQ(Vector2(3, 4).Normalized(), Vector2(0.6f, 0.8f));
}

TEST(Vector3Test, EqualityIsApproximate) {
    // The two offsets bracket the tolerance: a difference of 5e-6 in one component is still equal,
    // and 2e-5 is not.
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1 + 5e-6f, 2, 3));
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1 + 2e-5f, 2, 3));
    EXPECT_EQ(Vector2(1, 2), Vector2(1, 2 - 5e-6f));
    EXPECT_NE(Vector2(1, 2), Vector2(1, 2 - 2e-5f));
}

TEST(Vector3Test, CrossFollowsTheAxisConvention) {
    // The three products follow one cycle of right, up and forward. Swapping the operands would
    // reverse each result.
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
}

TEST(Vector3Test, IndexingReadsComponentsAndRejectsOthers) {
    Vector3 v(1, 2, 3);
    v[1] = 5;
    // The const reference selects the const operator[], so both overloads are exercised, and it
    // also sees the value written through v.
    const Vector3& c = v;
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 5.0f);
    EXPECT_EQ(c[2], 3.0f);
    // The index is checked at run time at both ends. The cast to void discards the value, as the
    // throw is the point here.
    EXPECT_THROW(static_cast<void>(v[3]), ArgumentOutOfRangeError);
    EXPECT_THROW(static_cast<void>(c[-1]), ArgumentOutOfRangeError);
    Vector2 w(1, 2);
    EXPECT_EQ(w[1], 2.0f);
    // Vector2 has two components, so index 2 is already out of range.
    EXPECT_THROW(static_cast<void>(w[2]), ArgumentOutOfRangeError);
}

TEST(Vector3Test, AngleIsUnsignedAndZeroForTinyVectors) {
    struct Case {
        Vector3 from;
        Vector3 to;
        float expected;
    };
    const std::vector<Case> cases = {
        {Vector3::Right(), Vector3::Forward(), 90},
        {Vector3::Right(), Vector3::Left(), 180},
        {Vector3::Right(), Vector3::Right() * 5, 0},
        {Vector3::Forward(), Vector3(1, 0, 1), 45},
        {Vector3::Forward(), Vector3(-1, 0, -1), 135},
        {Vector3(1e-6f, 0, 0), Vector3::Up(), 0},
        {Vector3::Up(), Vector3(0, 0, 1e-5f), 0},
        // acos(dot) collapses this to 0 in float.
        {Vector3(1, 0, 0), Vector3(1, 1e-4f, 0), 1e-4f * Mathf::Rad2Deg},
        {Vector3(1, 0, 0), Vector3(-1, 1e-4f, 0), 180 - 1e-4f * Mathf::Rad2Deg},
    };
    for (const Case& c : cases) {
        // The 1e-4 offsets amount to about 0.0057 degrees, far more than this tolerance, so an
        // angle collapsed to 0 or 180 would fail.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 3e-5f) << c.from << " -> " << c.to;
    }
}

TEST(Vector3Test, SignedAngleMatchesAngleAxisTurn) {
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90, 1e-4f);
    // Reversing the axis views the same turn from the other side and flips its sign.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Down()), -90, 1e-4f);
    EXPECT_EQ(Vector3::SignedAngle(Vector3(1e-6f, 0, 0), Vector3::Right(), Vector3::Up()), 0.0f);

    // Turning `from` by the signed angle about the axis lands on `to`.
    const Vector3 axis = Vector3(0.2f, 1, -0.3f).Normalized();
    // The start vector is first flattened into the plane across the axis. A part along the axis
    // would not turn, and the angle between the vectors would then be smaller than the turn.
    const Vector3 from = Vector3::ProjectOnPlane({1, 0, 0.4f}, axis).Normalized();
    // The angles stay inside -180 to 180, the span in which a signed angle can return the same
    // number.
    for (const float degrees : {-170.0f, -60.0f, -1.0f, 0.5f, 33.0f, 179.0f}) {
        const Vector3 to = Quaternion::AngleAxis(degrees, axis) * from;
        EXPECT_NEAR(Vector3::SignedAngle(from, to, axis), degrees, 1e-3f);
    }
}

TEST(Vector2Test, SignedAngleIsPositiveCounterClockwise) {
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90, 1e-5f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90, 1e-5f);
    // The short way to (-1, -1) is 135 degrees clockwise, hence the minus sign, which the unsigned
    // Angle below leaves out.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right(), Vector2(-1, -1)), -135, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2::Right(), Vector2(-1, -1)), 135, 1e-4f);
    EXPECT_EQ(Vector2::SignedAngle(Vector2(1e-6f, 0), Vector2::Up()), 0.0f);
    EXPECT_EQ(Vector2::Angle(Vector2::Up(), Vector2::Zero()), 0.0f);

    EXPECT_EQ(Vector2::Perpendicular(Vector2::Right()), Vector2::Up());
    const Vector2 v(3, -2);
    // A quarter turn counter-clockwise takes (3, -2) to (2, 3).
    EXPECT_NEAR(Vector2::SignedAngle(v, Vector2::Perpendicular(v)), 90, 1e-4f);
}

TEST(Vector3Test, ProjectAndProjectOnPlaneSplitTheVector) {
    const Vector3 v(1, 2, 3);
    // Normals need not be unit length.
    EXPECT_EQ(Vector3::Project(v, {0, 2, 0}), Vector3(0, 2, 0));
    // The sign of the normal cancels out: the dot product is -10, divided by 25 gives -0.4, and
    // times -5 gives 2.
    EXPECT_EQ(Vector3::Project(v, {0, -5, 0}), Vector3(0, 2, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, {0, 5, 0}), Vector3(1, 0, 3));

    const Vector3 n(1, 1, -2);
    // The dot product is -3 and the squared length of n is 6, so along is -0.5 * n = (-0.5, -0.5,
    // 1) and across is the remainder, (1.5, 2.5, 2).
    const Vector3 along = Vector3::Project(v, n);
    const Vector3 across = Vector3::ProjectOnPlane(v, n);
    EXPECT_EQ(along + across, v);
    EXPECT_NEAR(Vector3::Dot(across, n), 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Cross(along, n).Magnitude(), 0.0f, 1e-5f);

    // No direction to project onto.
    EXPECT_EQ(Vector3::Project(v, {0, 1e-6f, 0}), Vector3::Zero());
    // With no normal nothing is removed, so the vector comes back whole.
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::Zero()), v);
}

TEST(Vector3Test, MoveTowardsStepsExactlyAndStopsAtTarget) {
    const Vector3 target(3, 4, 0);
    // The target is 5 away, so a step of 1 covers a fifth of (3, 4, 0).
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::Zero(), target, 1), {0.6f, 0.8f, 0}, 1e-6f));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), target, 5), target);
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), target, 100), target);
    EXPECT_EQ(Vector3::MoveTowards(target, target, 0), target);

    Vector3 current = Vector3::Zero();
    // Sixteen steps of 0.3 reach 4.8 and the seventeenth arrives. The remaining steps check that
    // the position stays there.
    for (int i = 0; i < 20; ++i) {
        current = Vector3::MoveTowards(current, target, 0.3f);
        ASSERT_LE(Vector3::Distance(Vector3::Zero(), current), 5.0f + 1e-5f);
    }
    EXPECT_EQ(current, target);
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {0, 2}, 0.5f), Vector2(0, 0.5f));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {0, 2}, 3), Vector2(0, 2));
}

TEST(Vector3Test, ClampMagnitudeShortensOnlyLongVectors) {
    EXPECT_EQ(Vector3::ClampMagnitude({0, 10, 0}, 2), Vector3(0, 2, 0));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 1, 0}, 2), Vector3(0, 1, 0));
    // A negative limit acts as zero and does not reverse the vector.
    EXPECT_EQ(Vector3::ClampMagnitude({0, 1, 0}, -2), Vector3::Zero());
    EXPECT_EQ(Vector3::ClampMagnitude({5e-6f, 0, 0}, 1e-6f), Vector3(1e-6f, 0, 0));
    EXPECT_EQ(Vector2::ClampMagnitude({3, 4}, 1), Vector2(0.6f, 0.8f));
}

TEST(Vector3Test, ReflectScaleMinMax) {
    // The dot product with the normal is -1, so twice the normal is added and the y component
    // changes from -1 to 1.
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::Up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::Up()), Vector2(1, 1));
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {2, 0, -1}), Vector3(2, 0, -3));
    EXPECT_EQ(Vector3::Min({1, 5, -3}, {2, 0, -1}), Vector3(1, 0, -3));
    EXPECT_EQ(Vector3::Max({1, 5, -3}, {2, 0, -1}), Vector3(2, 5, -1));
    // Lerp stops at the end for a factor of 2, while LerpUnclamped at 1.5 goes half the distance
    // beyond it.
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 2.0f), Vector3(2, 4, 6));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {2, 4, 6}, 1.5f), Vector3(3, 6, 9));
}

TEST(Vector3Test, RotateTowardsTurnsByAtMostTheStep) {
    const Vector3 from = Vector3::Forward() * 2;
    const Vector3 to = Vector3::Right() * 4;

    // The third argument limits the turn and the fourth the change in length. With 0 for the
    // length, the result keeps the 2 of from.
    const Vector3 half = Vector3::RotateTowards(from, to, Mathf::PI / 4, 0);
    EXPECT_NEAR(Vector3::Angle(from, half), 45.0f, 1e-3f);
    EXPECT_NEAR(half.Magnitude(), 2.0f, 1e-5f);
    EXPECT_NEAR(half.y, 0.0f, 1e-6f);

    EXPECT_EQ(Vector3::RotateTowards(from, to, Mathf::PI, 100), to);
    // The turn limit covers the 90 degrees needed, but the length may grow by just 1, from 2 to 3.
    const Vector3 longer = Vector3::RotateTowards(from, to, Mathf::PI, 1);
    EXPECT_EQ(longer, Vector3::Right() * 3);

    // Opposite vectors still turn by exactly the step, in some direction.
    const Vector3 turned = Vector3::RotateTowards(Vector3::Forward(), Vector3::Back(), 0.5f, 0);
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), turned), 0.5f * Mathf::Rad2Deg, 1e-3f);
    EXPECT_NEAR(turned.Magnitude(), 1.0f, 1e-5f);

    // Repeated steps land on the target and stay there.
    Vector3 current = from;
    // The quarter turn of about 1.571 radians needs six steps of 0.3, and the length needs four of
    // 0.5, so ten steps finish both.
    for (int i = 0; i < 10; ++i) {
        current = Vector3::RotateTowards(current, to, 0.3f, 0.5f);
    }
    EXPECT_EQ(current, to);

    // A zero vector has no direction to turn, so it just moves.
    EXPECT_EQ(Vector3::RotateTowards(Vector3::Zero(), to, 0.1f, 1), Vector3::Right());
}

class Vector3SmoothDampFrameRate : public ::testing::TestWithParam<float> {};

TEST_P(Vector3SmoothDampFrameRate, ConvergesWithoutPassingTarget) {
    const float dt = GetParam();
    const Vector3 target(4, -2, 10);
    Vector3 current(-1, 3, 0);
    Vector3 velocity = Vector3::Zero();
    const Vector3 approach = target - current;
    for (float t = 0; t < 5.0f; t += dt) {
        current = Vector3::SmoothDamp(current, target, velocity, 0.3f, dt);
        // The remaining offset is measured along the original line of approach. It turns negative
        // once the position has gone beyond the target.
        ASSERT_GE(Vector3::Dot(target - current, approach), -1e-5f) << "passed target at t=" << t;
    }
    EXPECT_TRUE(Near(current, target, 1e-3f));
    EXPECT_EQ(Vector3::SmoothDamp(current, target, velocity, 0.3f, 0.0f), current);
}

// The 0.5 step is longer than the smooth time of 0.3, so stability is also tried with very coarse
// frames.
INSTANTIATE_TEST_SUITE_P(FrameRates, Vector3SmoothDampFrameRate,
                         ::testing::Values(1.0f / 240, 1.0f / 60, 1.0f / 30, 0.1f, 0.5f));

}  // namespace
}  // namespace engine
