/*
 * Checks how the friction of two touching materials is combined, first as plain arithmetic and
 * then by sliding a box over a floor. The slides turn the combined value into something
 * measurable: the distance to a stop, or the speed kept after a while.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

using M = PhysicsMaterialCombine;

// The cases rank the modes Average, Minimum, Multiply, Maximum, and the higher of the two decides,
// on whichever side it stands. Multiply against Minimum gives 0.2 * 0.6 = 0.12, not 0.2.
TEST(PhysicsMaterialCombineTests, TheLaterModeWins) {
    EXPECT_FLOAT_EQ(PhysicsMaterial::Combine(0.2f, M::Average, 0.6f, M::Average), 0.4f);
    EXPECT_FLOAT_EQ(PhysicsMaterial::Combine(0.2f, M::Average, 0.6f, M::Minimum), 0.2f);
    EXPECT_FLOAT_EQ(PhysicsMaterial::Combine(0.2f, M::Multiply, 0.6f, M::Minimum), 0.12f);
    EXPECT_FLOAT_EQ(PhysicsMaterial::Combine(0.2f, M::Multiply, 0.6f, M::Maximum), 0.6f);
}

struct SlideCase {
    const char* name;
    M boxMode;
    M floorMode;
    float combined;  // friction the pair should slide with (box 0.2, floor 0.6)
};

class MaterialSlideTests : public PhysicsFixture, public ::testing::WithParamInterface<SlideCase> {
protected:
    // Distance a box launched at 4 m/s slides before it stops.
    float SlideDistance() {
        CreateFloor(GetParam().floorMode, 0.6f);
        GameObject& box = CreateBox("Box", {0, 0.5f, 0});
        box.GetComponent<BoxCollider>()->SetSharedMaterial(Material(0.2f, GetParam().boxMode));
        // Lets the box settle on the floor, so that friction acts from the moment of the launch.
        // It starts at x = 0, so its final x is the distance.
        StepFrames(5);
        Body(box).SetVelocity({4, 0, 0});
        StepSeconds(4);
        return box.GetTransform().Position().x;
    }
};

TEST_P(MaterialSlideTests, SlidesAsFarAsTheCombinedFrictionAllows) {
    // From v * v / (2 * friction * g): 0.4 gives about 2.0 m and 0.12 about 6.8 m. The latter
    // needs 3.4 s to stop, within the 4 s that are stepped.
    const float expected = 4.0f * 4.0f / (2 * GetParam().combined * 9.81f);
    EXPECT_NEAR(SlideDistance(), expected, expected * 0.15f);
}

// The deciding mode is on the box in some rows and on the floor in others. The names become part
// of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(Combines, MaterialSlideTests,
                         ::testing::Values(SlideCase{"Average", M::Average, M::Average, 0.4f},
                                           SlideCase{"Minimum", M::Minimum, M::Average, 0.2f},
                                           SlideCase{"Multiply", M::Average, M::Multiply, 0.12f},
                                           SlideCase{"Maximum", M::Maximum, M::Minimum, 0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, SwappedMaterialTakesEffectOnTheNextSteps) {
    CreateFloor(M::Multiply, 1.0f);
    GameObject& box = CreateBox("Box", {0, 0.5f, 0});
    auto& collider = *box.GetComponent<BoxCollider>();
    collider.SetSharedMaterial(Material(0.0f, M::Multiply));
    StepFrames(5);
    Body(box).SetVelocity({2, 0, 0});
    StepSeconds(0.5);
    EXPECT_NEAR(Body(box).Velocity().x, 2, 0.05f);  // frictionless
    // The swap happens while the box touches the floor, so the existing contact must take it up.
    // Friction goes from 0 * 1 to 1 * 1, which stops 2 m/s in about 0.2 s.
    collider.SetSharedMaterial(Material(1.0f, M::Multiply));
    StepSeconds(0.5);
    EXPECT_NEAR(Body(box).Velocity().x, 0, 0.05f);
}

}  // namespace
}  // namespace engine::testing
