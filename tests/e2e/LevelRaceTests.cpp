#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsSdk.h"
#include "game/GameTypes.h"
#include "game/frame/StartGame.h"
#include "game/player/JoystickMover.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinnableCharacter.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SceneLookup.h"

namespace {

engine::EngineConfig ShippedContent() {
    engine::EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
    return config;
}

/// The shipped first level behind the shared preload scene, on a headless engine.
class LevelRaceTests : public engine::testing::EngineFixture {
protected:
    LevelRaceTests() : EngineFixture(ShippedContent()) {
        engine::InstallModules(GetEngine());
        RegisterGameTypes(GetEngine().Types());
        engine::AnalyticsSdk::Get().Initialize();
    }

    engine::Scene& Load(const std::string& path) {
        auto load = GetEngine().Scenes().LoadSceneAsync(path);
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        // Thrown, not asserted: the race must not run without its level.
        if (!load->IsDone() || load->Failed()) {
            throw std::runtime_error(path + " did not load: " + load->Error());
        }
        return *GetEngine().Scenes().GetSceneByPath(path);
    }

    /// Runs the real start-up: the level loader loads the preload scenes and then level 1.
    engine::Scene& Boot() {
        Load("scenes/boot.scene.json");
        const std::string path = "scenes/levels/level1.scene.json";
        for (int i = 0; i < 300 && GetEngine().Scenes().GetSceneByPath(path) == nullptr; ++i) {
            StepFrames(1);
        }
        engine::Scene* level = GetEngine().Scenes().GetSceneByPath(path);
        if (level == nullptr) {
            throw std::runtime_error("the level loader did not load " + path);
        }
        return *level;
    }

    std::string Errors() const {
        std::string text;
        for (const auto& line : Logged().Lines()) {
            if (line.level == engine::LogLevel::Error) {
                text += line.text + "\n";
            }
        }
        return text;
    }
};

TEST_F(LevelRaceTests, OpponentsOnTheNavMeshWinTheRaceWhileThePlayerStandsStill) {
    engine::Scene& level = Boot();
    ASSERT_EQ(Errors(), "");

    auto& finish = engine::testing::ComponentIn<FinishTrigger>(level, "Finish");
    std::vector<std::string> finishers;
    finish.CharacterFinished.Add(
        [&finishers](Rework::WinnableCharacter& character) { finishers.push_back(character.Describe()); });
    StepSeconds(0.5);
    engine::testing::ComponentIn<StartGame>(level, "StartGame").StartLevel();

    for (int second = 0; second < 120 && finishers.empty(); ++second) {
        StepSeconds(1);
    }
    ASSERT_FALSE(finishers.empty()) << "nobody crossed the finish within 120 s";
    StepSeconds(1);
    EXPECT_EQ(Errors(), "");

    // The idle player is stopped by the first block, so an opponent decides the race.
    EXPECT_EQ(finishers.front().rfind("Opponent", 0), 0u) << finishers.front();
    EXPECT_FALSE(engine::testing::ObjectIn(level, "EndScreens/Win").ActiveSelf());
    EXPECT_TRUE(engine::testing::ObjectIn(level, "EndScreens/Lose").ActiveSelf());
}

TEST_F(LevelRaceTests, APlayerSteeringAroundTheBlocksBeatsTheOpponents) {
    engine::Scene& level = Boot();
    auto& finish = engine::testing::ComponentIn<FinishTrigger>(level, "Finish");
    std::vector<std::string> finishers;
    finish.CharacterFinished.Add(
        [&finishers](Rework::WinnableCharacter& character) { finishers.push_back(character.Describe()); });
    auto& mover = engine::testing::ComponentIn<Rework::JoystickMover>(level, "Player/Body");
    const engine::Transform& body = engine::testing::ObjectIn(level, "Player/Body").GetTransform();
    StepSeconds(0.5);
    engine::testing::ComponentIn<StartGame>(level, "StartGame").StartLevel();

    // The lane at x = -3 is clear of every block; the stick pulls the body towards it.
    constexpr float Lane = -3;
    for (int frame = 0; frame < 60 * 60 && finishers.empty(); ++frame) {
        const float pull = std::clamp((Lane - body.Position().x) * 0.5f, -1.0f, 1.0f);
        mover.Input({pull, 1});
        StepFrames(1);
    }
    ASSERT_FALSE(finishers.empty()) << "stopped at z = " << body.Position().z;
    StepSeconds(1);
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(finishers.front().rfind("Player", 0), 0u) << finishers.front();
    EXPECT_TRUE(engine::testing::ObjectIn(level, "EndScreens/Win").ActiveSelf());
    EXPECT_FALSE(engine::testing::ObjectIn(level, "EndScreens/Lose").ActiveSelf());
}

}  // namespace
