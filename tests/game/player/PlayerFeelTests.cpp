#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/menu/GameSettings.h"
#include "game/player/PlayerFeel.h"
#include "game/race/WinnableCharacter.h"
#include "tests/support/GameContentFixture.h"
#include "tests/support/SceneLookup.h"

namespace {

using engine::HapticKind;
using Rework::PlayerFeel;

/// The first level's real player and camera, on a headless engine.
class PlayerFeelTests : public Rework::testing::GameContentFixture {
protected:
    engine::Scene& Level() {
        const std::string path = "scenes/levels/level1.scene.json";
        auto load = GetEngine().Scenes().LoadSceneAsync(path);
        for (int i = 0; i < 20 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        if (!load->IsDone() || load->Failed()) {
            throw std::runtime_error(path + " did not load: " + load->Error());
        }
        StepFrames(2);
        return *GetEngine().Scenes().GetSceneByPath(path);
    }
    static std::vector<HapticKind> Pulses() {
        std::vector<HapticKind> kinds;
        for (const auto& pulse : engine::HapticsService::Get().Pulses()) {
            kinds.push_back(pulse.kind);
        }
        return kinds;
    }
    static void Hit(engine::Scene& level) {
        auto& body = engine::testing::ObjectIn(level, "Player/Body");
        body.GetComponent<Rework::PunchableCharacter>()->OnActiveObstacleCollision(
            body.GetTransform().Position() + engine::Vector3{0, 0.5f, -1}, 10);
    }
    static engine::FollowCamera& Camera(engine::Scene& level) {
        return engine::testing::ComponentIn<engine::FollowCamera>(level, "LevelCamera");
    }
};

// A knock-down: a light pulse, game time all but stopped for the hit pause's real seconds, and
// the camera shaken; then time runs again. With reduced motion only the pulse remains.
TEST_F(PlayerFeelTests, AKnockDownPulsesHoldsTimeAndShakesTheCameraUnlessMotionIsReduced) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Rework::GameSettings::SetReducedMotion(reduced);
        engine::Scene& level = Level();
        engine::HapticsService::Get().ClearPulses();
        Hit(level);
        EXPECT_EQ(Pulses(), std::vector<HapticKind>{HapticKind::LightImpact});
        StepFrames(1);
        EXPECT_EQ(engine::Time::TimeScale(), reduced ? 1.0f : PlayerFeel::HitPauseScale);
        EXPECT_EQ(Camera(level).ShakeOffset() == engine::Vector3(), reduced);
        StepSeconds(PlayerFeel::HitPauseSeconds + 0.05);
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
        StepSeconds(PlayerFeel::ShakeSeconds);
        EXPECT_EQ(Camera(level).ShakeOffset(), engine::Vector3());
        GetEngine().Scenes().UnloadSceneAsync("scenes/levels/level1.scene.json");
        StepFrames(3);
    }
}

// The menu's pause over a hit pause keeps its 0, and on resume the hit pause still ends.
TEST_F(PlayerFeelTests, APauseOfTheMenuDuringAHitPauseIsKeptAndTheHitPauseStillEnds) {
    engine::Scene& level = Level();
    Hit(level);
    engine::Time::SetTimeScale(0);  // the menu pauses, remembering the hit pause's scale
    StepSeconds(0.3);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    engine::Time::SetTimeScale(PlayerFeel::HitPauseScale);  // and puts it back on resume
    StepFrames(1);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(PlayerFeelTests, AWinAndALossPulseAndTheHapticsSettingSilencesThem) {
    engine::Scene& level = Level();
    auto& winnable = engine::testing::ComponentIn<Rework::WinnableCharacter>(level, "Player/Body");
    engine::HapticsService::Get().ClearPulses();
    winnable.Win();
    winnable.LoseWithRagdoll();
    EXPECT_EQ(Pulses(), (std::vector<HapticKind>{HapticKind::Success, HapticKind::Failure}));
    Rework::GameSettings::SetHaptics(false);
    winnable.LoseWithAnimation();
    EXPECT_EQ(Pulses().size(), 2u);
}

}  // namespace
