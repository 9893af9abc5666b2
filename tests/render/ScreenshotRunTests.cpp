#include <gtest/gtest.h>

#include <fstream>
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

private:
    engine::testing::TempDir _data;
};

TEST_F(ScreenshotRun, TheGameSavesItsPreRaceScreenWithTheStartButton) {
    if (!engine::DisplayAvailable()) {
        GTEST_SKIP() << "no display";
    }
    const RunResult run = RunGame("--frames 60 --screenshot " + Shot() + Options());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream file(Shot(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string error;
    const auto image = engine::Texture::Decode(bytes.str(), error);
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

TEST_F(ScreenshotRun, AScreenshotNeedsAWindowAndABoundedRun) {
    const RunResult headless = RunGame("--headless --frames 5 --screenshot " + Shot() + Options());
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_NE(headless.output.find("--screenshot needs a window"), std::string::npos) << headless.output;
    const RunResult unbounded = RunGame("--headless --screenshot " + Shot() + Options());
    EXPECT_EQ(unbounded.exitCode, 2);
    EXPECT_NE(unbounded.output.find("needs --frames or --seconds"), std::string::npos) << unbounded.output;
}

}  // namespace
