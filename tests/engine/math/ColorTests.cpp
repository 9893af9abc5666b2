/*
 * Checks reading colors from hex text and the componentwise arithmetic on them. Parsing reports
 * success by its return value and writes the color through a reference, so the tests look at both.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {
namespace {

TEST(ColorTest, TryParseHexAcceptsSixOrEightDigits) {
    struct Case {
        std::string_view text;
        Color expected;
    };
    // Each pair of digits is divided by 255: 0x33 is 51, and 51 / 255 = 0.2. With six digits alpha
    // is 1.
    const std::vector<Case> cases = {
        {"#FF0000", Color::Red()},
        {"#00ff00", Color::Green()},
        {"#0000FF80", Color(0, 0, 1, 128.0f / 255)},
        {"#FfFfFf00", Color(1, 1, 1, 0)},
        {"#336699", Color(0.2f, 0.4f, 0.6f)},
    };
    for (const Case& c : cases) {
        // No case expects black, so a parse that returns true without writing is caught.
        Color out = Color::Black();
        EXPECT_TRUE(Color::TryParseHex(c.text, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(ColorTest, TryParseHexRejectsMalformedTextAndLeavesOutputAlone) {
    // "#12 456" and "#-10000" have the right length, so the digits themselves must be checked: a
    // general number parser could accept a sign or stop at the space.
    for (const std::string_view text : {"", "#", "FF0000", "#FF000", "#FF00000", "#FF0000FFF", "#GG0000",
                                        "#12 456", "#-10000", "red", "#FF0000\n"}) {
        Color out = Color::Cyan();
        EXPECT_FALSE(Color::TryParseHex(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, Color::Cyan()) << '"' << text << '"';
    }
}

TEST(ColorTest, ArithmeticAndLerp) {
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color::Gray());
    // The factor 4 is cut to 1, while LerpUnclamped below goes past its end: 0 + 2 * 0.5 = 1.
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 4.0f), Color::White());
    EXPECT_EQ(Color::Lerp(Color::Clear(), Color::Red(), 0.25f), Color(0.25f, 0, 0, 0.25f));
    EXPECT_EQ(Color::LerpUnclamped(Color::Black(), Color::Gray(), 2.0f), Color(1, 1, 1, 1));
    // Alpha takes part like the other channels, and sums aren't cut to 1.
    EXPECT_EQ(Color::Red() + Color::Green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color::Yellow() * Color(0.5f, 0.25f, 1, 0.5f), Color(0.5f, 0.25f, 0, 0.5f));
    EXPECT_EQ(2.0f * Color::Gray(), Color(1, 1, 1, 2));
    EXPECT_EQ(Color::White() - Color::Red(), Color(0, 1, 1, 0));
    // The approximate == must still tell a difference of 0.001 apart.
    EXPECT_NE(Color(0.5f, 0.5f, 0.5f, 1), Color(0.5f, 0.5f, 0.5f, 0.999f));
}

}  // namespace
}  // namespace engine
