/*
 * Checks the random generator and the static facade over the engine's own generator. Runs are
 * repeatable because the seeds are fixed, so the range tests can draw thousands of values and
 * demand that no draw leaves its bounds. Equality of sequences is tested by drawing from two
 * generators in the same order, since the result of a draw depends on the draws before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {
namespace {

constexpr int Draws = 20000;

// Mixes float and integer draws, so a seed must fix both kinds and their interleaving. The
// generator is taken by reference and ends 32 draws further on.
std::vector<float> Sequence(RandomGenerator& random) {
    std::vector<float> values;
    for (int i = 0; i < 16; ++i) {
        values.push_back(random.Value());
        values.push_back(static_cast<float>(random.Range(-100, 100)));
    }
    return values;
}

TEST(RandomGeneratorTest, SameSeedGivesTheSameSequence) {
    RandomGenerator a(7);
    RandomGenerator b(7);
    RandomGenerator c(8);
    const std::vector<float> first = Sequence(a);
    EXPECT_EQ(first, Sequence(b));
    EXPECT_NE(first, Sequence(c));
    // The generator has already moved on by 32 draws; seeding again must bring back the very first
    // value.
    a.Seed(7);
    EXPECT_EQ(Sequence(a), first);
}

TEST(RandomGeneratorTest, FloatRangeStaysWithinBothEnds) {
    RandomGenerator random(1);
    EXPECT_EQ(random.Range(5.0f, 5.0f), 5.0f);
    // The last pair is the hard one for rounding: floats near 1e6 lie 0.0625 apart, so only eight
    // steps fit between its ends.
    const float bounds[][2] = {{0, 1}, {-1000, 0.001f}, {0.1f, 0.7f}, {-3, -2}, {1e6f, 1e6f + 0.5f}};
    for (const auto& bound : bounds) {
        for (int i = 0; i < Draws; ++i) {
            const float value = random.Range(bound[0], bound[1]);
            ASSERT_GE(value, bound[0]);
            ASSERT_LE(value, bound[1]);
        }
    }
    for (int i = 0; i < Draws; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

TEST(RandomGeneratorTest, IntRangeExcludesTheUpperEnd) {
    RandomGenerator random(2);
    std::set<int> seen;
    for (int i = 0; i < Draws; ++i) {
        ASSERT_EQ(random.Range(41, 42), 41);
        const int value = random.Range(-3, 3);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 3);
        seen.insert(value);
    }
    EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2}));
    EXPECT_EQ(random.Range(5, 5), 5);
    // Equal or reversed ends leave no value to choose from, and the first argument comes back.
    EXPECT_EQ(random.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        // The span here is 2^32 - 1, which does not fit in an int, so a plain int subtraction
        // would overflow.
        ASSERT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
    }
}

TEST(RandomGeneratorTest, PointsLieInsideTheUnitDiscAndBall) {
    RandomGenerator random(3);
    // About 2% of a unit disc's area lies beyond radius 0.99, so evenly spread points put some 400
    // of the 20000 draws there.
    float largest = 0;
    for (int i = 0; i < Draws; ++i) {
        const float circle = random.InsideUnitCircle().Magnitude();
        ASSERT_LE(circle, 1.0f);
        largest = std::max(largest, circle);
        ASSERT_LE(random.InsideUnitSphere().Magnitude(), 1.0f);
    }
    EXPECT_GT(largest, 0.99f);  // the whole disc is used, not a smaller one
}

class RandomFacadeTest : public EngineFixture {
protected:
    RandomFacadeTest()
        : EngineFixture([] {
              EngineConfig config;
              config.seed = 99;
              return config;
          }()) {}
};

TEST_F(RandomFacadeTest, UsesTheEngineSeedAndCanBeReseeded) {
    // Mirrors the facade draw for draw. The first comparison also requires that engine start-up
    // has taken no value from the engine's generator.
    RandomGenerator reference(99);
    EXPECT_EQ(Random::Value(), reference.Value());
    Random::InitState(5);
    reference.Seed(5);
    EXPECT_EQ(Random::Range(0, 1000), reference.Range(0, 1000));
    EXPECT_EQ(Random::Range(-1.0f, 1.0f), reference.Range(-1.0f, 1.0f));
}

}  // namespace
}  // namespace engine::testing
