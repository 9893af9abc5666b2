#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "engine/render/RenderService.h"
#include "engine/render/Texture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

using engine::testing::RunResult;

// Runs the real game executable with `arguments`.
RunResult RunGame(const std::string& arguments) {
    return engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) + " " + arguments);
}

class ScreenshotRun : public ::testing::Test {
protected:
    std::string Options() const {
        return " --no-analytics --data-dir " + _data.Path().string() + " --content " KNOCKABOUT_CONTENT_DIR;
    }
    std::string Shot() const { return (_data.Path() / "shot.png").string(); }
    /// The saved screenshot, decoded; null with `error` when there is none.
    std::shared_ptr<engine::Texture> LoadShot(std::string& error) const {
        std::ifstream file(Shot(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return engine::Texture::Decode(bytes.str(), error);
    }

private:
    engine::testing::TempDir _data;
};

TEST_F(ScreenshotRun, TheGameSavesItsPreRaceScreenWithTheStartButton) {
    if (!engine::DisplayAvailable()) {
        GTEST_SKIP() << "no display";
    }
    const RunResult run = RunGame("--frames 60 --screenshot " + Shot() + Options());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    const auto image = LoadShot(error);
    ASSERT_NE(image, nullptr) << error;
    ASSERT_EQ(image->Width(), 540);
    ASSERT_EQ(image->Height(), 960);
    // The start button: bottom centre, 420 reference pixels up, at half scale on this window;
    // sampled left of its label.
    const int x = 150;
    const int row = 960 - 1 - 210;
    const std::size_t i = (static_cast<std::size_t>(row) * 540 + x) * 4;
    const int r = image->Pixels()[i];
    const int g = image->Pixels()[i + 1];
    const int b = image->Pixels()[i + 2];
    EXPECT_GT(g, r + 60) << r << "," << g << "," << b;
    EXPECT_GT(g, b + 60) << r << "," << g << "," << b;
}

/// The red, green and blue of pixel (x, y) counted from the top left of a 540x960 shot.
struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const engine::Texture& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 540 + static_cast<std::size_t>(x)) * 4;
    return {image.Pixels()[i], image.Pixels()[i + 1], image.Pixels()[i + 2]};
}

// A fresh player's shop: the back button, the preview of the worn (yellow-shirted) skin, a strip
// of distinct skin pictures, and the select button.
TEST_F(ScreenshotRun, TheShopShowsItsStripThePreviewAndTheButtons) {
    if (!engine::DisplayAvailable()) {
        GTEST_SKIP() << "no display";
    }
    const RunResult run =
        RunGame("--scene scenes/shop.scene.json --frames 200 --screenshot " + Shot() + Options());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    const auto image = LoadShot(error);
    ASSERT_NE(image, nullptr) << error;
    ASSERT_EQ(image->Width(), 540);
    const Rgb back = PixelAt(*image, 60, 50);  // top left, orange
    EXPECT_TRUE(back.r > 200 && back.b < 120) << back.r << "," << back.g << "," << back.b;
    const Rgb select = PixelAt(*image, 150, 845);  // bottom centre, blue
    EXPECT_TRUE(select.b > select.r + 60) << select.r << "," << select.g << "," << select.b;
    int shirt = 0;
    for (int y = 250; y < 580; ++y) {
        const Rgb p = PixelAt(*image, 270, y);
        shirt += p.r > 200 && p.g > 180 && p.b < 120 ? 1 : 0;
    }
    EXPECT_GT(shirt, 10) << "no preview in the middle";
    std::set<int> colours;
    for (int x = 0; x < 540; ++x) {
        const Rgb p = PixelAt(*image, x, 660);
        colours.insert(p.r << 16 | p.g << 8 | p.b);
    }
    EXPECT_GT(colours.size(), 40u) << "the strip's row is nearly flat";
}

TEST_F(ScreenshotRun, AScreenshotNeedsAWindowAndABoundedRun) {
    const RunResult headless = RunGame("--headless --frames 5 --screenshot " + Shot() + Options());
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_NE(headless.output.find("--screenshot needs a window"), std::string::npos) << headless.output;
    const RunResult unbounded = RunGame("--headless --screenshot " + Shot() + Options());
    EXPECT_EQ(unbounded.exitCode, 2);
    EXPECT_NE(unbounded.output.find("needs --frames or --seconds"), std::string::npos) << unbounded.output;
}

}  // namespace
