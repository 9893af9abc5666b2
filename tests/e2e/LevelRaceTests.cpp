#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioService.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/platform/AnalyticsOptions.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "game/player/BodyJumper.h"
#include "game/player/JoystickMover.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinnableCharacter.h"
#include "game/shop/Coins.h"
#include "game/shop/EndScreenFillCoins.h"
#include "game/shop/ShopSetup.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameContentFixture.h"
#include "tests/support/SceneLookup.h"
#include "tests/support/SoundsPlayed.h"

namespace {

constexpr int LevelCount = 15;
constexpr int LevelsPerWorld = 5;

/// The win screen's reward of the level at `levelIndex`: 50 coins, and 10 more for each level on.
int RewardOf(int levelIndex) {
    return 50 + 10 * levelIndex;
}

/// A shipped level (the parameter: its index in the level list) behind the shared preload scene,
/// on a headless engine.
class LevelRaceTests : public Rework::testing::GameContentFixture, public ::testing::WithParamInterface<int> {
protected:
    LevelRaceTests() { engine::AnalyticsSdk::Get().Initialize(); }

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

    /// Runs the real start-up: the level loader loads the preload scenes and then the stored level.
    engine::Scene& Boot(int levelIndex) {
        engine::Prefs::SetInt(LevelLoader::LevelIndexPref, levelIndex);
        Load("scenes/boot.scene.json");
        const std::string path = LevelPath(levelIndex);
        for (int i = 0; i < 300 && GetEngine().Scenes().GetSceneByPath(path) == nullptr; ++i) {
            StepFrames(1);
        }
        engine::Scene* level = GetEngine().Scenes().GetSceneByPath(path);
        if (level == nullptr) {
            throw std::runtime_error("the level loader did not load " + path);
        }
        return *level;
    }

    static std::string LevelPath(int levelIndex) {
        return "scenes/levels/level" + std::to_string(levelIndex + 1) + ".scene.json";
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

    /// The cues of `expected` that a race did not play, or the level's music if it is not on.
    std::string Missing(std::initializer_list<Rework::SoundCue> expected) const {
        std::string missing;
        for (Rework::SoundCue cue : expected) {
            if (Rework::testing::TimesPlayed(cue) == 0) {
                missing += std::string(Rework::GameSounds::ClipOf(cue)) + " ";
            }
        }
        constexpr const char* Worlds[] = {"meadow", "orchard", "volcano"};
        const std::string music = std::string("sounds/music-") + Worlds[GetParam() / LevelsPerWorld] + ".wav";
        if (engine::AudioService::Get().MusicPath() != music) {
            missing += music;
        }
        return missing;
    }
};

// Also: the pre-race caption names the world and level that the race start reports.
TEST_P(LevelRaceTests, OpponentsOnTheNavMeshWinTheRaceWhileThePlayerStandsStill) {
    engine::Scene& level = Boot(GetParam());
    ASSERT_EQ(Errors(), "");
    StepFrames(1);
    const std::string world = std::to_string(GetParam() / LevelsPerWorld + 1);
    const std::string number = std::to_string(GetParam() % LevelsPerWorld + 1);
    EXPECT_EQ(engine::testing::ComponentIn<engine::Text>(level, "PreRaceUI/LevelPanel/Caption").GetText(),
              "Level " + world + "-" + number);

    auto& finish = engine::testing::ComponentIn<FinishTrigger>(level, "Finish");
    std::vector<std::string> finishers;
    finish.CharacterFinished.Add(
        [&finishers](Rework::WinnableCharacter& character) { finishers.push_back(character.Describe()); });
    StepSeconds(0.5);
    engine::testing::ComponentIn<StartGame>(level, "StartGame").StartLevel();
    const auto& progressions = engine::AnalyticsSdk::Get().ProgressionEvents();
    ASSERT_EQ(progressions.size(), 1u);
    EXPECT_EQ(progressions[0].progression01, "world_" + world);
    EXPECT_EQ(progressions[0].progression02, "level_" + number);

    for (int second = 0; second < 120 && finishers.empty(); ++second) {
        StepSeconds(1);
    }
    ASSERT_FALSE(finishers.empty()) << "nobody crossed the finish within 120 s";
    StepSeconds(1);
    EXPECT_EQ(Errors(), "");

    // The idle player never reaches the finish, so an opponent decides the race.
    EXPECT_EQ(finishers.front().rfind("Opponent", 0), 0u) << finishers.front();
    EXPECT_FALSE(engine::testing::ObjectIn(level, "EndScreens/Win").ActiveSelf());
    EXPECT_TRUE(engine::testing::ObjectIn(level, "EndScreens/Lose").ActiveSelf());

    using enum Rework::SoundCue;
    EXPECT_EQ(Missing({Go, Footstep, Finish, LoseJingle}), "");
    if (engine::testing::ObjectIn(level, "Cannons").GetTransform().ChildCount() > 0) {
        EXPECT_EQ(Missing({CannonShot, FruitSplat}), "");
    }
    EXPECT_EQ(Rework::testing::TimesPlayed(WinJingle), 0);
}

// A stick that follows the navigation path and a jump before each link across a gap: the course
// can be run and won without the touch path. It dodges nothing, so it runs the first level, where
// nothing moves; the driver that dodges wins every level (AutoplayTests).
using SteeredLevel = LevelRaceTests;
TEST_P(SteeredLevel, APlayerSteeringAlongTheCourseFinishesFirst) {
    engine::Scene& level = Boot(GetParam());
    auto& finish = engine::testing::ComponentIn<FinishTrigger>(level, "Finish");
    std::vector<std::string> finishers;
    finish.CharacterFinished.Add(
        [&finishers](Rework::WinnableCharacter& character) { finishers.push_back(character.Describe()); });
    auto& mover = engine::testing::ComponentIn<Rework::JoystickMover>(level, "Player/Body");
    auto& jumper = engine::testing::ComponentIn<Rework::BodyJumper>(level, "Player/Body");
    const engine::Transform& body = engine::testing::ObjectIn(level, "Player/Body").GetTransform();
    const engine::NavMesh& mesh =
        *engine::testing::ComponentIn<engine::NavMeshSettings>(level, "Navigation").Mesh();
    const std::vector<engine::Vector3> links = mesh.LinkSegments();
    const engine::Vector3 goal = engine::testing::ObjectIn(level, "Finish").GetTransform().Position();
    StepSeconds(0.5);
    engine::testing::ComponentIn<StartGame>(level, "StartGame").StartLevel();

    for (int frame = 0; frame < 60 * 90 && finishers.empty(); ++frame) {
        const engine::Vector3 at = body.Position();
        // In the air the nearest surface is the one left behind: the stick holds until landing.
        const std::vector<engine::Vector3> path = jumper.InJump()
                                                      ? std::vector<engine::Vector3>{}
                                                      : mesh.FindPath(at, goal + engine::Vector3(0, 0, 6));
        // Aim at the first corner not yet reached; close before a link's start, jump and aim at its end.
        for (std::size_t i = 0; i < path.size(); ++i) {
            engine::Vector3 to = path[i] - at;
            to.y = 0;
            const bool linkStart = std::any_of(links.begin(), links.end(), [&](const engine::Vector3& end) {
                return engine::Vector3::Distance(end, path[i]) < 0.3f;
            });
            if (linkStart && to.Magnitude() < 1.5f && i + 1 < path.size()) {
                jumper.Jump();
                continue;
            }
            if (to.Magnitude() > 0.5f) {
                const engine::Vector3 stick = to.Normalized();
                mover.Input({stick.x, stick.z});
                break;
            }
        }
        StepFrames(1);
    }
    ASSERT_FALSE(finishers.empty()) << "stopped at " << body.Position().x << ", " << body.Position().z;
    StepSeconds(1);
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(finishers.front().rfind("Player", 0), 0u) << finishers.front();
    EXPECT_TRUE(engine::testing::ObjectIn(level, "EndScreens/Win").ActiveSelf());
    EXPECT_FALSE(engine::testing::ObjectIn(level, "EndScreens/Lose").ActiveSelf());

    // The win screen counts the level's reward up on its own label and stores it.
    const int reward = RewardOf(GetParam());
    StepSeconds(4);
    EXPECT_EQ(engine::testing::ComponentIn<engine::Text>(level, "EndScreens/Win/Coins").GetText(),
              "+ " + std::to_string(reward));
    EXPECT_EQ(engine::testing::ComponentIn<engine::Text>(level, "EndScreens/Win/Title").GetText(),
              "YOU WIN!");
    EXPECT_EQ(engine::Prefs::GetInt(Coins::PlayerCoinsPref, 0), reward);

    using enum Rework::SoundCue;
    EXPECT_EQ(Missing({Go, Footstep, Jump, Landing, Finish, WinJingle, CoinTick}), "");
    EXPECT_EQ(Rework::testing::TimesPlayed(CoinTick), reward / EndScreenFillCoins::CoinsPerTick);
    EXPECT_EQ(Rework::testing::TimesPlayed(LoseJingle), 0);
}

// The pre-race screen shows the stored balance; its SHOP button opens the shop scene with every
// skin through the level loader, and BACK reloads the same level.
using LevelOfEachWorld = LevelRaceTests;
TEST_P(LevelOfEachWorld, ThePreRaceScreenShowsTheBalanceAndLeadsToTheShopAndBack) {
    engine::Prefs::SetInt(Coins::PlayerCoinsPref, 70);
    engine::Scene& level = Boot(GetParam());
    StepFrames(2);
    EXPECT_EQ(engine::testing::ComponentIn<engine::Text>(level, "PreRaceUI/Balance/Count").GetText(), "70");
    engine::testing::ComponentIn<engine::Button>(level, "PreRaceUI/ShopButton").Press();
    const auto sceneLoaded = [this](const std::string& path) {
        for (int i = 0; i < 300 && GetEngine().Scenes().GetSceneByPath(path) == nullptr; ++i) {
            StepFrames(1);
        }
        return GetEngine().Scenes().GetSceneByPath(path);
    };
    engine::Scene* shop = sceneLoaded("scenes/shop.scene.json");
    ASSERT_NE(shop, nullptr);
    StepFrames(2);
    EXPECT_EQ(GetEngine().Scenes().GetSceneByPath(LevelPath(GetParam())), nullptr)
        << "the shop replaces the level";
    EXPECT_EQ(engine::testing::ComponentIn<Rework::UI::ShopSetup>(*shop, "ShopUI").SkinsCount(), 10);
    EXPECT_EQ(engine::testing::ComponentIn<engine::Text>(*shop, "ShopUI/Balance/Count").GetText(), "70");
    engine::testing::ComponentIn<engine::Button>(*shop, "ShopUI/BackButton").Press();
    EXPECT_NE(sceneLoaded(LevelPath(GetParam())), nullptr);
    EXPECT_EQ(Errors(), "");
}

/// Count and id sum of the game objects of every loaded scene: changes whenever one comes or goes
/// (ids are never reused). Allocates nothing.
struct Population {
    std::uint64_t count = 0;
    std::uint64_t idSum = 0;
    bool operator==(const Population&) const = default;

    void Add(const engine::GameObject& object) {
        ++count;
        idSum += object.InstanceId();
        for (const auto& child : object.Children()) {
            Add(*child);
        }
    }
};

Population PopulationOf(const std::vector<engine::Scene*>& scenes) {
    Population population;
    for (const engine::Scene* scene : scenes) {
        for (const auto& root : scene->RootObjects()) {
            population.Add(*root);
        }
    }
    return population;
}

// After the first seconds of a race the frame reuses its storage: in ten seconds of racing on
// each level with a second-generation player (the field running, the player steering ahead and falling off
// where the course turns, contacts and triggers reported, cannons firing parked bombs again) the only frames
// that allocate are those in which objects come or go (a cannon's pool growing). Sounds starting (footsteps)
// and the analytics events of a fall or a knock-down allocate nothing.
using SecondGenerationPlayerLevel = LevelRaceTests;
TEST_P(SecondGenerationPlayerLevel, ASteadyRaceFrameAllocatesOnlyWhenObjectsComeOrGo) {
    // The session ping (a request every ten seconds) is no part of the race.
    engine::AnalyticsOptions::Get().pingsEnabled = false;
    engine::Scene& level = Boot(GetParam());
    auto& mover = engine::testing::ComponentIn<Rework::JoystickMover>(level, "Player/Body");
    StepSeconds(0.5);
    engine::testing::ComponentIn<StartGame>(level, "StartGame").StartLevel();
    for (int frame = 0; frame < 180; ++frame) {
        mover.Input({0, 1});
        StepFrames(1);
    }
    const std::vector<engine::Scene*> scenes = GetEngine().Scenes().LoadedScenes();
    Population before = PopulationOf(scenes);
    const bool trace = std::getenv("KNOCKABOUT_TRACE_ALLOCATIONS") != nullptr;
    knockabout::TraceAllocations(trace);
    knockabout::AllocationTally steady;
    int spawnFrames = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const int stacks = knockabout::AllocationStackCount();
        const knockabout::AllocationScope scope;
        mover.Input({0, 1});
        StepFrames(1);
        const knockabout::AllocationTally tally = scope.Tally();
        const Population after = PopulationOf(scenes);
        if (after == before) {
            steady.count += tally.count;
            steady.bytes += tally.bytes;
        } else {
            ++spawnFrames;
            knockabout::DropAllocationStacks(stacks);
        }
        before = after;
    }
    knockabout::TraceAllocations(false);
    if (trace) {
        knockabout::PrintAllocationStacks();
    }
    EXPECT_EQ(steady.count, 0u) << steady.bytes << " bytes in " << 600 - spawnFrames
                                << " frames; KNOCKABOUT_TRACE_ALLOCATIONS=1 prints where";
    RecordProperty("counted_frames", 600 - spawnFrames);
    EXPECT_GT(600 - spawnFrames, 300) << "too few frames without objects coming or going to count";
    EXPECT_EQ(GetEngine().Scenes().LoadedScenes(), scenes);
    EXPECT_EQ(Errors(), "");
}

std::string LevelName(const ::testing::TestParamInfo<int>& info) {
    return "Level" + std::to_string(info.param + 1);
}
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelRaceTests, ::testing::Range(0, LevelCount), LevelName);
INSTANTIATE_TEST_SUITE_P(FirstLevel, SteeredLevel, ::testing::Values(0), LevelName);
// Level 1-4's player is of the first generation (no JoystickMover).
INSTANTIATE_TEST_SUITE_P(EveryLevel, SecondGenerationPlayerLevel,
                         ::testing::Values(0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14), LevelName);
INSTANTIATE_TEST_SUITE_P(FirstOfEachWorld, LevelOfEachWorld, ::testing::Values(0, 5, 10), LevelName);

}  // namespace
