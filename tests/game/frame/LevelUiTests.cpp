#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/frame/LevelLoader.h"
#include "game/player/Joystick.h"
#include "game/player/RemappedJoystick.h"
#include "tests/game/player/GameUiFixture.h"

namespace {

engine::EngineConfig SourceContent() {
    engine::EngineConfig config;
    config.contentDir = (std::filesystem::path(__FILE__).parent_path() / "../../../content").string();
    return config;
}

/// The game's own level scenes, driven through touches like a player would.
class LevelUiTest : public engine::testing::GameUiFixture, public ::testing::WithParamInterface<const char*> {
protected:
    LevelUiTest() : GameUiFixture(SourceContent()) {
        auto& loader = CreateObject("Loader").AddComponent<LevelLoader>();
        loader.SetEnabled(false);  // the start report needs the live loader; this one loads nothing
    }
    engine::Scene& Load(const std::string& path) {
        const auto load = GetEngine().Scenes().LoadSceneAsync(path);
        for (int i = 0; i < 100 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        EXPECT_TRUE(load->IsDone() && !load->Failed()) << load->Error();
        StepFrames(1);
        return *GetEngine().Scenes().GetSceneByPath(path);
    }
    static engine::Vector2 Centre(const engine::GameObject& object) {
        const engine::PixelRect r = object.GetComponent<engine::RectTransform>()->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

TEST_P(LevelUiTest, TheStartButtonSwapsThePreRaceUiForTheRaceUiWithItsJoystick) {
    engine::Scene& level = Load(GetParam());
    engine::GameObject* preRace = level.Find("PreRaceUI");
    engine::GameObject* race = level.Find("RaceUI");
    ASSERT_TRUE(preRace != nullptr && race != nullptr);
    EXPECT_TRUE(preRace->ActiveSelf());
    EXPECT_FALSE(race->ActiveSelf());
    EXPECT_EQ(level.Find("PreRaceUI/LevelPanel/Caption")
                  ->GetComponent<engine::Text>()
                  ->GetText()
                  .rfind("Level 1-", 0),
              0u);

    const engine::Vector2 button = Centre(*level.Find("PreRaceUI/StartButton"));
    Down(button);
    Up(button);
    EXPECT_FALSE(preRace->ActiveSelf());
    EXPECT_TRUE(race->ActiveSelf());

    StepFrames(1);  // the joystick starts
    auto* remapped = level.Find("RaceUI/PlayerInput")->GetComponent<Rework::RemappedJoystick>();
    ASSERT_NE(remapped, nullptr);
    EXPECT_EQ(remapped->Direction(), engine::Vector2(0, 1));
    Down({300, 500}, 2);
    Drag({900, 500}, 2);
    EXPECT_NEAR(remapped->Direction().x, 0.6f, 1e-4f);
    EXPECT_NEAR(remapped->Direction().y, 1, 1e-4f);
    Up({900, 500}, 2);
    EXPECT_EQ(remapped->Direction(), engine::Vector2(0, 1));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelUiTest,
                         ::testing::Values("scenes/levels/level1.scene.json",
                                           "scenes/levels/level2.scene.json"));

}  // namespace
