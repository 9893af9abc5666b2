/*
 * Checks a pair of floats and its text form, which uses the fewest digits that still read back as
 * the same float.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/common/TwoValueVaribals.h"

namespace {

TEST(TwoValueVaribals, KeepsItsValuesAndDefaultsToZero) {
    const TwoValueVaribals range(1.5f, 3.0f);
    EXPECT_EQ(range.X(), 1.5f);
    EXPECT_EQ(range.Y(), 3.0f);
    // Default construction sets both values to 0, and whole numbers print without a decimal point.
    EXPECT_EQ(TwoValueVaribals().ToString(), "(0, 0)");
}

struct PrintCase {
    float x, y;
    std::string expected;
};

class TwoValueVaribalsPrintTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(TwoValueVaribalsPrintTest, PrintsShortestRoundTripFloats) {
    const PrintCase& c = GetParam();
    EXPECT_EQ(TwoValueVaribals(c.x, c.y).ToString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoValueVaribalsPrintTest,
                         ::testing::Values(PrintCase{1.5f, 2.0f, "(1.5, 2)"},
                                           PrintCase{0.1f, -0.25f, "(0.1, -0.25)"},
                                           PrintCase{1.0f / 3.0f, 100.0f, "(0.33333334, 100)"},
                                           PrintCase{123456790.0f, 0.0001f, "(123456790, 0.0001)"},
                                           PrintCase{1e9f, 0.00001f, "(1E+09, 1E-05)"},
                                           PrintCase{-0.0f, 3.4028235e38f, "(-0, 3.4028235E+38)"},
                                           PrintCase{std::numeric_limits<float>::infinity(),
                                                     std::numeric_limits<float>::quiet_NaN(),
                                                     "(Infinity, NaN)"}));

}  // namespace
