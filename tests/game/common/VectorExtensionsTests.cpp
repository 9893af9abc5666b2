/*
 * Checks the vector helpers that replace chosen components and that convert between ground-plane
 * and 3D vectors. The inputs have a different number in each component, so a swapped axis shows up
 * as a wrong value.
 */
#include <gtest/gtest.h>

#include <optional>

#include "game/common/VectorExtensions.h"

namespace {

// An empty optional means the component is kept; the expected values are for the start vector (1,
// 2, 3).
struct With3Case {
    std::optional<float> x, y, z;
    float expectedX, expectedY, expectedZ;
};

class VectorWith3Test : public ::testing::TestWithParam<With3Case> {};

TEST_P(VectorWith3Test, ReplacesOnlyTheGivenComponents) {
    const With3Case& c = GetParam();
    const engine::Vector3 result = VectorExtensions::With(engine::Vector3(1.0f, 2.0f, 3.0f), c.x, c.y, c.z);
    EXPECT_EQ(result.x, c.expectedX);
    EXPECT_EQ(result.y, c.expectedY);
    EXPECT_EQ(result.z, c.expectedZ);
}

// The second case passes an explicit 0, which must replace the 2: being given is what counts, not
// being non-zero.
INSTANTIATE_TEST_SUITE_P(Cases, VectorWith3Test,
                         ::testing::Values(With3Case{{}, {}, {}, 1.0f, 2.0f, 3.0f},
                                           With3Case{{}, 0.0f, {}, 1.0f, 0.0f, 3.0f},
                                           With3Case{-5.0f, {}, {}, -5.0f, 2.0f, 3.0f},
                                           With3Case{{}, {}, 9.0f, 1.0f, 2.0f, 9.0f},
                                           With3Case{7.0f, 8.0f, 9.0f, 7.0f, 8.0f, 9.0f}));

TEST(VectorWith2, ReplacesOnlyTheGivenComponents) {
    const engine::Vector2 v(1.0f, 2.0f);
    const engine::Vector2 none = VectorExtensions::With(v);
    // The empty braces skip x so that only y is given; trailing components can simply be left out.
    const engine::Vector2 onlyY = VectorExtensions::With(v, {}, 5.0f);
    const engine::Vector2 onlyX = VectorExtensions::With(v, 4.0f);
    EXPECT_EQ(none.x, 1.0f);
    EXPECT_EQ(none.y, 2.0f);
    EXPECT_EQ(onlyY.x, 1.0f);
    EXPECT_EQ(onlyY.y, 5.0f);
    EXPECT_EQ(onlyX.x, 4.0f);
    EXPECT_EQ(onlyX.y, 2.0f);
}

TEST(VectorXZ, ToXZDropsHeightAndFromXZPutsItBack) {
    // The flat vector's y holds the world's z: (1, 2, 3) becomes (1, 3).
    const engine::Vector2 flat = VectorExtensions::ToXZ(engine::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(flat.x, 1.0f);
    EXPECT_EQ(flat.y, 3.0f);

    // The second argument is the height: (4, 5) with 6 becomes (4, 6, 5).
    const engine::Vector3 world = VectorExtensions::FromXZ(engine::Vector2(4.0f, 5.0f), 6.0f);
    EXPECT_EQ(world.x, 4.0f);
    EXPECT_EQ(world.y, 6.0f);
    EXPECT_EQ(world.z, 5.0f);
}

}  // namespace
