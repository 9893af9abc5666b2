/*
 * Checks Quaternion by what its rotations do to vectors, in addition to comparing components. The
 * first tests fix the axis directions, the Euler order and the composition order, and later ones
 * build their expected values from AngleAxis and Euler on that basis. SameRotation is used where q
 * and -q are equally right, and raw components are compared where exact bits matter. Inputs
 * without a unique answer, such as zero vectors, opposite directions and gimbal lock, have their
 * own cases that state which result is chosen. Angles are in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/Quaternion.h"
#include "tests/engine/math/MathTestUtil.h"

namespace engine {
namespace {

using engine::testing::Near;
using engine::testing::SameRotation;

TEST(QuaternionTest, AxesFollowTheEngineConvention) {
    EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right());
    EXPECT_EQ(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    // Positive x pitches the nose down.
    EXPECT_EQ(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    EXPECT_EQ(Quaternion::Euler(-90, 0, 0) * Vector3::Forward(), Vector3::Up());
    EXPECT_EQ(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    // In a product the rightmost factor acts first, so z stands last and y first.
    const Quaternion expected = Quaternion::AngleAxis(50, Vector3::Up()) *
                                Quaternion::AngleAxis(20, Vector3::Right()) *
                                Quaternion::AngleAxis(-70, Vector3::Forward());
    EXPECT_TRUE(SameRotation(Quaternion::Euler(20, 50, -70), expected, 1e-5f));
    EXPECT_TRUE(SameRotation(Quaternion::Euler(Vector3(20, 50, -70)), expected, 1e-5f));
    // Z first: the roll is about the body's forward, so Forward itself only sees x and y.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 45) * Vector3::Forward(), Vector3::Right(), 1e-6f));
}

// Zero channels take no sin/cos call; the result must keep the bits of the full formula,
// signed zeros included (animation and races depend on them).
TEST(QuaternionTest, EulerWithZeroChannelsKeepsTheBitsOfTheFullFormula) {
    // Builds the three half-angle quaternions separately and multiplies them in y, x, z order,
    // with no shortcut for a zero angle. This is the reference that Euler must match exactly.
    const auto full = [](float x, float y, float z) {
        const float hx = x * Mathf::Deg2Rad * 0.5f;
        const float hy = y * Mathf::Deg2Rad * 0.5f;
        const float hz = z * Mathf::Deg2Rad * 0.5f;
        return Quaternion(0, std::sin(hy), 0, std::cos(hy)) * Quaternion(std::sin(hx), 0, 0, std::cos(hx)) *
               Quaternion(0, 0, std::sin(hz), std::cos(hz));
    };
    // Zeros of both signs appear alone and mixed with real angles, since each combination can give
    // different signed zeros in the product.
    const std::vector<Vector3> angles = {
        {0, 0, 0},  {-0.0f, 0, 0}, {0, -0.0f, 0}, {0, 0, -0.0f},   {-0.0f, -0.0f, -0.0f}, {12, 0, 0},
        {0, -8, 0}, {-0.0f, 6, 0}, {45, 0, -12},  {-0.0f, 0, 180}, {1e-30f, 0, -1e-30f}};
    for (const Vector3& a : angles) {
        const Quaternion got = Quaternion::Euler(a.x, a.y, a.z);
        const Quaternion want = full(a.x, a.y, a.z);
        // Indexing from the address of x treats the quaternion as four adjacent floats that start
        // at x, so the check depends on that member layout.
        for (int c = 0; c < 4; ++c) {
            // The sign bit is compared separately because -0.0 == 0.0 is true, which would hide a
            // lost sign.
            EXPECT_EQ(std::signbit((&got.x)[c]), std::signbit((&want.x)[c])) << a << " channel " << c;
            EXPECT_EQ((&got.x)[c], (&want.x)[c]) << a << " channel " << c;
        }
    }
}

TEST(QuaternionTest, CompositionAppliesRightOperandFirst) {
    const Quaternion a = Quaternion::Euler(10, 80, -30);
    // The axis is not unit length, so the rotation has to normalize it.
    const Quaternion b = Quaternion::AngleAxis(33, {1, 2, 3});
    const Vector3 v(0.3f, -2, 5);
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
}

TEST(QuaternionTest, EulerAnglesRoundTripCanonicalAngles) {
    // x within 90 of 0 and away from gimbal lock: the same numbers come back, wrapped to [0, 360).
    const std::vector<Vector3> cases = {
        {0, 0, 0},     {30, 45, 60},  {10, 200, 350}, {300, 20, 170}, {89, 10, 20},
        {271, 350, 1}, {5, 359, 180}, {0, 90, 0},     {45, 0, 270},   {-30, -40, -50},
    };
    for (const Vector3& e : cases) {
        const Vector3 back = Quaternion::Euler(e).EulerAngles();
        for (int i = 0; i < 3; ++i) {
            // DeltaAngle makes the comparison modulo 360: an input of -30 comes back as 330 and
            // still has a difference of 0.
            EXPECT_NEAR(Mathf::DeltaAngle(back[i], e[i]), 0.0f, 2e-3f) << e << " came back as " << back;
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(QuaternionTest, EulerAnglesRebuildTheSameRotationEverywhere) {
    // Here the angles themselves need not come back. Euler(120, 10, 20), for example, is the same
    // turn as Euler(60, 190, 200). The list also covers exact and near gimbal lock, more than one
    // full turn, and tiny negatives.
    const std::vector<Vector3> cases = {
        {90, 0, 0},       {90, 30, 40},      {-90, 10, 20},     {-90, 0, 0},
        {89.99f, 30, 40}, {90.01f, -30, 75}, {120, 10, 20},     {180, 0, 0},
        {180, 180, 180},  {45, 720, -30},    {-270, 15, 15},    {270, 90, 90},
        {0, 0, 180},      {1e-4f, 0, 0},     {359.9999f, 0, 0}, {-1e-5f, 0, -1e-5f},
    };
    for (const Vector3& e : cases) {
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 angles = q.EulerAngles();
        EXPECT_TRUE(SameRotation(Quaternion::Euler(angles), q, 1e-4f)) << e << " -> " << angles;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(angles[i], 0.0f) << e;
            // The strict bound matters for tiny negative angles: -1e-5 + 360 rounds to 360 in
            // float, which is out of range.
            EXPECT_LT(angles[i], 360.0f) << e;
        }
    }
}

TEST(QuaternionTest, EulerAnglesAtGimbalLockPutTheTurnInY) {
    // With the nose straight down, y and z turn about the same vertical line in opposite senses,
    // so just their difference can be recovered. The choice is z = 0 with y holding 30 - 40 = -10,
    // wrapped to 350.
    const Vector3 down = Quaternion::Euler(90, 30, 40).EulerAngles();
    EXPECT_NEAR(down.x, 90.0f, 1e-3f);
    EXPECT_EQ(down.z, 0.0f);
    // With the nose up the two turns add instead, 30 + 40 = 70, and x is reported as 270 because
    // of the wrap from -90.
    const Vector3 up = Quaternion::Euler(-90, 30, 40).EulerAngles();
    EXPECT_NEAR(up.x, 270.0f, 1e-3f);
    EXPECT_EQ(up.z, 0.0f);
}

TEST(QuaternionTest, AngleAxisRoundTripsThroughToAngleAxis) {
    float angle = -1;
    Vector3 axis;
    Quaternion::AngleAxis(70, {1, 2, 3}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-4f);
    EXPECT_TRUE(Near(axis, Vector3(1, 2, 3).Normalized(), 1e-6f));

    // A turn of 250 about up equals 110 about down, and either pair is a valid answer, so the
    // rebuilt rotation is compared instead of angle and axis.
    Quaternion::AngleAxis(250, Vector3::Up()).ToAngleAxis(angle, axis);
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(angle, axis), Quaternion::AngleAxis(250, Vector3::Up())));

    // No turn has no axis of its own, so a fixed one is returned with angle 0 and the caller still
    // gets a unit vector.
    Quaternion::Identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3::Right());

    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionTest, LookRotationPointsForwardAndKeepsUpUpright) {
    struct Case {
        Vector3 forward;
        Vector3 up;
    };
    // The list mixes unit and longer vectors, and includes a forward almost parallel to up, where
    // the cross product that gives the right direction is nearly zero.
    const std::vector<Case> cases = {
        {Vector3::Forward(), Vector3::Up()},
        {Vector3::Right(), Vector3::Up()},
        {Vector3::Back(), Vector3::Up()},
        {{1, 1, 1}, Vector3::Up()},
        {{0, 1, 1e-3f}, Vector3::Up()},
        {{1, 2, 3}, Vector3::Forward()},
        {{0, 0, 5}, {1, 1, 0}},
        {{-3, -1, 0.5f}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        // A unit quaternion is needed for the vector checks below to measure pure rotation.
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * Vector3::Forward(), c.forward.Normalized(), 1e-4f)) << c.forward;
        // Up stays in the plane of forward and the requested up, on the requested side.
        EXPECT_NEAR(Vector3::Dot(q * Vector3::Right(), c.up), 0.0f, 1e-4f) << c.forward;
        EXPECT_GT(Vector3::Dot(q * Vector3::Up(), c.up), 0.0f) << c.forward;
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0));
    // Every roll about the vertical would also send forward to down, so this comparison fixes
    // which roll is chosen.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Down()), Quaternion::Euler(90, 0, 0));
}

// A zero forward gives the identity, while an unusable up costs just the roll. The loop therefore
// checks where forward ends and leaves the roll open.
TEST(QuaternionTest, LookRotationDegenerateInputs) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // Up parallel to or missing: forward is still honoured.
    for (const Vector3& up : {Vector3::Up(), Vector3::Down(), Vector3::Zero()}) {
        EXPECT_TRUE(
            Near(Quaternion::LookRotation(Vector3::Up(), up) * Vector3::Forward(), Vector3::Up(), 1e-5f));
        EXPECT_TRUE(
            Near(Quaternion::LookRotation({0, -3, 0}, up) * Vector3::Forward(), Vector3::Down(), 1e-5f));
    }
}

TEST(QuaternionTest, FromToRotationMapsFromOntoToIncludingOpposites) {
    struct Case {
        Vector3 from;
        Vector3 to;
    };
    // For exact opposites the cross product is zero and cannot supply an axis, so one has to be
    // chosen. The 1e-4 and 1e-7 offsets test both sides of nearly opposite, and the last pair
    // shows that length plays no part.
    const std::vector<Case> cases = {
        {Vector3::Right(), Vector3::Up()},
        {{1, 2, 3}, {-2, 0.5f, 1}},
        {Vector3::Forward(), Vector3::Back()},
        {Vector3::Up(), Vector3::Down()},
        {Vector3::Right(), Vector3::Left()},
        {{1, 2, 3}, {-1, -2, -3}},
        {{0, 0, 1}, {1e-4f, 0, -1}},
        {{0, 0, 1}, {1e-7f, 0, -1}},
        {{2, 0, 0}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized(), 1e-5f)) << c.from << " -> " << c.to;
        // The shortest turn: no more than the angle between them.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to), 1e-2f);
    }
    // A zero vector has no direction to turn from, so no rotation is made.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(QuaternionTest, SlerpHitsEndpointsAndMidpoint) {
    const Quaternion a = Quaternion::AngleAxis(10, Vector3::Up());
    const Quaternion b = Quaternion::AngleAxis(100, Vector3::Up());
    // Halfway between 10 and 100 degrees is 10 + 0.5 * 90 = 55.
    const Quaternion mid = Quaternion::AngleAxis(55, Vector3::Up());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a, 1e-6f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b, 1e-6f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), mid, 1e-5f));
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(32.5f, Vector3::Up()), 1e-5f));
    // The sign of a quaternion does not change the path.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // Blending the raw components of a with negB would take the long way round, so one side's sign
    // has to be flipped to reach 55.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), mid, 1e-5f));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), mid, 1e-5f));
    // Clamped versus unclamped.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2), b, 1e-6f));
    // Past the end the turn goes on at the same rate: 10 + 2 * 90 = 190.
    EXPECT_TRUE(
        SameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::AngleAxis(190, Vector3::Up()), 1e-5f));
    // Nearly equal rotations do not divide by a vanishing sine.
    const Quaternion c = Quaternion::AngleAxis(10.001f, Vector3::Up());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, c, 0.5f), Quaternion::AngleAxis(10.0005f, Vector3::Up())));
}

TEST(QuaternionTest, RotateTowardsStepsAndStopsAtTarget) {
    const Quaternion from = Quaternion::Identity();
    const Quaternion to = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(from, Quaternion::RotateTowards(from, to, 30)), 30.0f, 1e-3f);

    Quaternion current = from;
    // Steps of 25 reach 25, 50 and 75, and the fourth has 15 left, so it must stop at 90.
    for (int i = 0; i < 4; ++i) {
        current = Quaternion::RotateTowards(current, to, 25);
    }
    // Components are compared one by one because operator== also accepts the negated quaternion.
    // Arrival has to give the target itself.
    EXPECT_EQ(current.x, to.x);
    EXPECT_EQ(current.y, to.y);
    EXPECT_EQ(current.z, to.z);
    EXPECT_EQ(current.w, to.w);
    EXPECT_EQ(Quaternion::RotateTowards(current, to, 25), to);
    // Turning away stops at the far side.
    EXPECT_NEAR(Quaternion::Angle(to, Quaternion::RotateTowards(from, to, -720)), 180.0f, 1e-2f);
}

TEST(QuaternionTest, AngleIsPreciseForSmallTurnsAndIgnoresSign) {
    const Quaternion q = Quaternion::Euler(20, 30, 40);
    // The cosine of half this angle differs from 1 by about 4e-9, which float cannot hold, so an
    // angle taken from acos of the dot product would be lost.
    EXPECT_NEAR(Quaternion::Angle(q, q * Quaternion::AngleAxis(0.01f, {1, 1, 0})), 0.01f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 1e-5f);
    // A turn of 270 one way is 90 the other, and the smaller one is reported.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(270, Vector3::Up())), 90.0f,
                1e-3f);
}

TEST(QuaternionTest, EqualityTreatsNegatedQuaternionAsSameRotation) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q, Quaternion(-q.x, -q.y, -q.z, -q.w));
    EXPECT_NE(q, Quaternion::Euler(10, 21, 30));
}

TEST(QuaternionTest, InverseAndNormalizeHandleDegenerateInput) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity(), 1e-6f));
    EXPECT_EQ(q.Inverse(), Quaternion::Inverse(q));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5f));

    const Quaternion zero(0, 0, 0, 0);
    // A zero quaternion has no length to divide by, so both calls fall back to the identity
    // instead of producing NaN.
    EXPECT_EQ(Quaternion::Inverse(zero), Quaternion::Identity());
    EXPECT_EQ(zero.Normalized(), Quaternion::Identity());

    // Its length is about 2.83, and dividing gives (0, 0.707, 0, 0.707), the half-angle sine and
    // cosine of a 90 degree turn about up.
    Quaternion scaled(0, 2, 0, 2);
    scaled.Normalize();
    EXPECT_NEAR(Quaternion::Dot(scaled, scaled), 1.0f, 1e-6f);
    EXPECT_EQ(scaled, Quaternion::AngleAxis(90, Vector3::Up()));
}

}  // namespace
}  // namespace engine
