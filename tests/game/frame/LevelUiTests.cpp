#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/frame/IFirstGenerationCharacter.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/RaceCountdown.h"
#include "game/frame/StartGame.h"
#include "game/menu/PauseMenu.h"
#include "game/opponents/EnemySetup.h"
#include "game/player/Joystick.h"
#include "game/player/PlayerSetup.h"
#include "game/player/RemappedJoystick.h"
#include "tests/game/player/GameUiFixture.h"
#include "tests/support/SceneLookup.h"
#include "tests/support/SoundsPlayed.h"

namespace {

engine::EngineConfig SourceContent() {
    engine::EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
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
    void TapStart(const engine::Scene& level) {
        const engine::Vector2 button = Centre(engine::testing::ObjectIn(level, "PreRaceUI/StartButton"));
        Down(button);
        Up(button);
    }
    /// Screen points over a racer standing at `feet`: both sides at the knees, the waist and the head.
    static std::vector<engine::Vector3> Silhouette(const engine::Camera& camera, engine::Vector3 feet) {
        std::vector<engine::Vector3> points;
        for (const float up : {0.4f, 0.9f, 1.7f}) {
            for (const float side : {-0.3f, 0.3f}) {
                points.push_back(camera.WorldToScreenPoint(feet + engine::Vector3(side, up, 0)));
            }
        }
        return points;
    }
    static bool Inside(const engine::PixelRect& r, engine::Vector3 p) {
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    }
    /// Where every racer of both generations stands, in a fixed order.
    std::vector<engine::Vector3> Racers() {
        std::vector<engine::Vector3> positions;
        const engine::SceneManager& scenes = GetEngine().Scenes();
        for (const auto* player : scenes.FindAll<Rework::PlayerSetup>()) {
            positions.push_back(player->GetTransform().Position());
        }
        for (const auto* enemy : scenes.FindAll<Rework::EnemySetup>()) {
            positions.push_back(enemy->GetTransform().Position());
        }
        for (auto* character : scenes.FindAll<IFirstGenerationCharacter>()) {
            positions.push_back(dynamic_cast<engine::Component*>(character)->GetTransform().Position());
        }
        return positions;
    }
    /// How far the racers went from `before`: the least and the most.
    std::pair<float, float> Moved(const std::vector<engine::Vector3>& before) {
        const std::vector<engine::Vector3> now = Racers();
        std::pair<float, float> range{1e9f, 0};
        for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
            const float moved = (now[i] - before[i]).Magnitude();
            range = {std::min(range.first, moved), std::max(range.second, moved)};
        }
        return range;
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

    auto& countdown = engine::testing::ComponentIn<RaceCountdown>(level, "Countdown");
    TapStart(level);
    EXPECT_FALSE(preRace->ActiveSelf()) << "START and SHOP leave with the tap";
    EXPECT_FALSE(race->ActiveSelf()) << "the race screen comes on GO";
    while (countdown.Counting()) {
        StepFrames(1);
    }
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

// After START the screen counts "3", "2", "1", each a second with its sound, and every racer of
// both generations stands still until "GO!", the moment the race starts; a pause holds the count.
TEST_P(LevelUiTest, StartCountsThreeTwoOneAndEveryRacerSetsOffOnGo) {
    engine::Scene& level = Load(GetParam());
    auto& gate = engine::testing::ComponentIn<StartGame>(level, "StartGame");
    auto& countdown = engine::testing::ComponentIn<RaceCountdown>(level, "Countdown");
    auto& pause = engine::testing::ComponentIn<Rework::PauseMenu>(level, "PauseMenu");
    int started = 0;
    gate.Started.Add([&started] { ++started; });
    const std::vector<engine::Vector3> standing = Racers();
    ASSERT_GE(standing.size(), 4u);

    TapStart(level);
    std::vector<std::string> shown{countdown.Shown()};
    int frames = 0;
    bool paused = false;
    while (started == 0 && frames < 600) {
        if (!paused && countdown.Shown() == "2") {
            paused = true;
            pause.Pause();
            StepSeconds(3);
            EXPECT_EQ(countdown.Shown(), "2") << "a pause holds the count";
            pause.Resume();
        }
        ASSERT_LT(Moved(standing).second, 0.05f) << "a racer moved at " << countdown.Shown();
        StepFrames(1);
        ++frames;
        if (countdown.Shown() != shown.back()) {
            shown.push_back(countdown.Shown());
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO!"}));
    EXPECT_NEAR(frames / 60.0, 3.0, 0.1) << "one second a number, in game time";
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Rework::testing::TimesPlayed(Rework::SoundCue::Countdown), 3);
    EXPECT_EQ(Rework::testing::TimesPlayed(Rework::SoundCue::Go), 1);

    countdown.Begin();  // a second press changes nothing
    StepSeconds(1.5);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(countdown.Shown(), "") << "GO! leaves the screen";
    EXPECT_GT(Moved(standing).first, 0.5f) << "every racer runs after GO";
}

// The pre-race screen shows the whole start grid: every racer is on screen and none stands behind
// START or another pre-race control. After GO the camera is back behind the player, who runs clear
// of the stick's resting place and of the place label.
TEST_P(LevelUiTest, TheLineUpShowsEveryRacerClearOfTheControlsAndTheRaceViewFollowsThePlayer) {
    engine::Scene& level = Load(GetParam());
    StepFrames(1);
    const engine::Camera& camera = *engine::Camera::Main();
    const auto rect = [&level](const char* path) {
        return engine::testing::ComponentIn<engine::RectTransform>(level, path).ScreenRect();
    };
    const std::vector<std::pair<const char*, engine::PixelRect>> controls = {
        {"START", rect("PreRaceUI/StartButton")},   {"SHOP", rect("PreRaceUI/ShopButton")},
        {"the balance", rect("PreRaceUI/Balance")}, {"the level caption", rect("PreRaceUI/LevelPanel")},
        {"the hint", rect("PreRaceUI/Hint")},       {"pause", rect("PauseMenu/PauseButton")}};
    const std::vector<engine::Vector3> racers = Racers();
    for (std::size_t i = 0; i < racers.size(); ++i) {
        for (const engine::Vector3 point : Silhouette(camera, racers[i])) {
            EXPECT_TRUE(point.z > 0 && point.x >= 0 && point.x <= 1080 && point.y >= 0 && point.y <= 1920)
                << "racer " << i << " is off screen at " << point.x << ", " << point.y;
            for (const auto& [name, control] : controls) {
                EXPECT_FALSE(Inside(control, point)) << "racer " << i << " stands behind " << name;
            }
        }
    }

    TapStart(level);
    StepSeconds(4.5);
    const engine::PixelRect stick = rect("RaceUI/JoystickArea/Background");
    const engine::PixelRect place = rect("RaceUI/PlaceLabel");
    const auto& player = *GetEngine().Scenes().FindAll<Rework::PlayerSetup>().front();
    for (const engine::Vector3 point : Silhouette(camera, player.GetTransform().Position())) {
        EXPECT_GT(point.y, stick.y + stick.height) << "the player runs under the stick";
        EXPECT_FALSE(Inside(place, point)) << "the player runs under the place label";
        EXPECT_TRUE(point.x > 270 && point.x < 810) << "the player keeps to the middle: " << point.x;
    }
}

/// Every control a player touches on level 1, through its screens: pre-race, race, pause,
/// settings, the reset question, win and lose.
class TouchTargetTest : public LevelUiTest {
protected:
    /// Where each shown button, slider and stick is on screen, by object path.
    std::vector<std::pair<std::string, engine::PixelRect>> Targets() {
        std::vector<std::pair<std::string, engine::PixelRect>> targets;
        const auto add = [&targets](const engine::Component& control) {
            targets.emplace_back(control.GetGameObject().Path(),
                                 control.GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect());
        };
        const engine::SceneManager& scenes = GetEngine().Scenes();
        for (const auto* button : scenes.FindAll<engine::Button>()) {
            add(*button);
        }
        for (const auto* slider : scenes.FindAll<engine::Slider>()) {
            add(*slider);
        }
        for (const auto* stick : scenes.FindAll<Joystick>()) {
            add(*stick);
        }
        return targets;
    }
};

// A phone-sized screen: 360x640 px at 160 dpi (a 57 mm wide face; a 65 mm phone at the same pixel
// count has larger pixels, so this is the stricter case), and the same width stretched taller. The
// canvas scales its 1080x1920 reference layout to these screens as it does on a phone. Every
// control is at least 9 mm across on both, in every screen of a level.
TEST_F(TouchTargetTest, EveryControlIsAtLeastNineMillimetresOnAPhoneSizedScreen) {
    constexpr double PixelsPerMm = 160 / 25.4;
    constexpr double MinimumMm = 9;
    constexpr std::pair<int, int> Phone{360, 640};
    SetScreen(Phone.first, Phone.second);
    engine::Scene& level = Load("scenes/levels/level1.scene.json");
    std::set<std::string> checked;
    const auto check = [&](const char* screen) {
        for (const auto& [width, height] : {Phone, std::pair{360, 780}}) {
            SetScreen(width, height);
            for (const auto& [path, rect] : Targets()) {
                checked.insert(path);
                EXPECT_GE(std::min(rect.width, rect.height) / PixelsPerMm, MinimumMm)
                    << path << " on the " << screen << " screen at " << width << "x" << height << ": "
                    << rect.width << "x" << rect.height << " px";
            }
        }
        SetScreen(Phone.first, Phone.second);
    };
    check("pre-race");
    TapStart(level);
    StepSeconds(3.5);
    check("race");
    auto& pause = engine::testing::ComponentIn<Rework::PauseMenu>(level, "PauseMenu");
    pause.Pause();
    check("pause");
    engine::testing::ComponentIn<engine::Button>(level, "PauseMenu/Overlay/SettingsButton").Press();
    check("settings");
    engine::testing::ComponentIn<engine::Button>(level, "PauseMenu/Overlay/Settings/Box/ResetButton").Press();
    check("reset question");
    engine::testing::ComponentIn<engine::Button>(level, "PauseMenu/Overlay/Settings/Confirm/Box/CancelButton")
        .Press();
    pause.Resume();
    for (const char* end : {"EndScreens/Win", "EndScreens/Lose"}) {
        engine::testing::ObjectIn(level, end).SetActive(true);
        check(end);
        engine::testing::ObjectIn(level, end).SetActive(false);
    }
    for (const char* control : {"PreRaceUI/StartButton", "PreRaceUI/ShopButton", "PauseMenu/PauseButton",
                                "RaceUI/JoystickArea", "PauseMenu/Overlay/Settings/Box/EffectsSlider",
                                "PauseMenu/Overlay/Settings/Confirm/Box/ConfirmButton",
                                "EndScreens/Win/NextButton", "EndScreens/Lose/RestartButton"}) {
        EXPECT_TRUE(checked.contains(control)) << control << " was never on screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelUiTest,
                         ::testing::Values("scenes/levels/level1.scene.json",
                                           "scenes/levels/level2.scene.json",
                                           "scenes/levels/level3.scene.json",
                                           "scenes/demo/mixed-race.scene.json"));

}  // namespace
