#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderService.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "game/hazards/IDamagable.h"
#include "tests/support/GameContentFixture.h"
#include "tests/support/SceneLookup.h"

namespace {

constexpr int LevelCount = 15;

// The fewest pixels of the player (drawn, or shown through what hides it) on a 540x960 window at
// each moment. Unhidden, the player covers about 1840 pixels in the line-up shot, 3000 running in
// the pack and 2400-3000 lying after a throw. 1000 is just over half the smallest of these: a
// player half hidden without its see-through look, cut by the frame's edge or left behind by the
// camera falls below it, a drawn one clears it with room for small changes of framing.
constexpr long MinPlayerPixels = 1000;

/// A shipped level booted as a player starts it, in a real window: the player's pixels at the
/// start, in the pack a few seconds later, and lying after a knock-down.
class PlayerVisibility : public Rework::testing::GameContentFixture,
                         public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (!engine::DisplayAvailable()) {
            GTEST_SKIP() << "no display";
        }
        std::string error;
        ASSERT_TRUE(Render().OpenWindow({"visibility test", 540, 960}, error)) << error;
    }
    engine::RenderService& Render() { return GetEngine().GetService<engine::RenderService>(); }

    engine::Scene& Boot(int levelIndex) {
        engine::Prefs::SetInt(LevelLoader::LevelIndexPref, levelIndex);
        Render().SetDrawing(false);  // only the measured frames are drawn
        auto load = GetEngine().Scenes().LoadSceneAsync("scenes/boot.scene.json");
        const std::string path = "scenes/levels/level" + std::to_string(levelIndex + 1) + ".scene.json";
        for (int i = 0; i < 400 && GetEngine().Scenes().GetSceneByPath(path) == nullptr; ++i) {
            StepFrames(1);
        }
        engine::Scene* level = GetEngine().Scenes().GetSceneByPath(path);
        if (level == nullptr) {
            throw std::runtime_error("the level loader did not load " + path);
        }
        return *level;
    }

    /// The player's pixels in the next frame.
    long PlayerPixels() {
        Render().SetDrawing(true);
        Render().RequestSeeThroughCount();
        StepFrames(1);
        Render().SetDrawing(false);
        return Render().SeeThroughPixels();
    }
};

TEST_P(PlayerVisibility, ThePlayerShowsAtTheStartInThePackAndKnockedDown) {
    engine::Scene& level = Boot(GetParam());
    StepFrames(30);  // the line-up shot settles
    EXPECT_GE(PlayerPixels(), MinPlayerPixels) << "at the start";

    engine::testing::ComponentIn<StartGame>(level, "StartGame").StartLevel();
    StepSeconds(2.5);
    EXPECT_GE(PlayerPixels(), MinPlayerPixels) << "in the pack";

    // A hit from behind and to the side, as a fruit bomb's (either generation of player); the body
    // lies after the throw.
    auto& body = engine::testing::ObjectIn(level, "Player/Body");
    ASSERT_NE(body.GetComponent<IDamagable>(), nullptr);
    body.GetComponent<IDamagable>()->OnActiveObstacleCollision(
        body.GetTransform().Position() + engine::Vector3{1, 0.5f, -1}, 10);
    StepSeconds(0.8);
    EXPECT_GE(PlayerPixels(), MinPlayerPixels) << "knocked down";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PlayerVisibility, ::testing::Range(0, LevelCount));

}  // namespace
