#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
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
#include "game/shop/CharacterIcon.h"
#include "game/shop/ShopSetup.h"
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
        // The start report and the map need the live loader with the level list; disabled, it
        // loads nothing.
        Build(R"({"objects": [{"name": "Loader", "components": [{"type": "LevelLoader", "enabled": false,
                  "fields": {"_levelsContainer": {"asset": "levels.asset.json"}}}]}]})");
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
            const auto& label = engine::testing::ComponentIn<engine::Text>(level, "Countdown/Label");
            EXPECT_FALSE(label.IsActiveAndEnabled()) << "the count stays off the pause overlay";
            pause.Resume();
            StepFrames(1);
            EXPECT_TRUE(label.IsActiveAndEnabled()) << "and comes back with the game";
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

/// What a player sees of every screen: the controls shown and not covered by a dim.
class ScreenLayoutTest : public LevelUiTest {
protected:
    struct Control {
        std::string path;
        engine::PixelRect rect;
        const engine::GameObject* object;
    };

    /// Screen shapes from a tall phone to a landscape window.
    static constexpr std::pair<int, int> Sizes[] = {
        {1080, 2520}, {600, 1300}, {1080, 1920}, {1536, 2048}, {1920, 1080}};

    static bool Below(const engine::GameObject& object, const engine::GameObject& ancestor) {
        for (const engine::Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
            if (&t->GetGameObject() == &ancestor) {
                return true;
            }
        }
        return false;
    }
    template <class T>
    static const T* Above(const engine::GameObject& object) {
        for (const engine::Transform* t = object.GetTransform().Parent(); t != nullptr; t = t->Parent()) {
            if (const T* found = t->GetGameObject().GetComponent<T>();
                found != nullptr && found->IsActiveAndEnabled()) {
                return found;
            }
        }
        return nullptr;
    }
    static int Order(const engine::GameObject& object) {
        const auto* rect = object.GetComponent<engine::RectTransform>();
        const engine::Canvas* canvas = rect != nullptr ? rect->GetCanvas() : nullptr;
        return canvas != nullptr ? canvas->RootCanvas().SortingOrder() : 0;
    }
    static float Overlap(const engine::PixelRect& a, const engine::PixelRect& b) {
        const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        return w > 0 && h > 0 ? std::min(w, h) : 0;
    }
    static std::optional<engine::PixelRect> Clip(engine::PixelRect r, const engine::GameObject& object) {
        for (const engine::Transform* t = object.GetTransform().Parent(); t != nullptr; t = t->Parent()) {
            if (t->GetGameObject().GetComponent<engine::Mask>() == nullptr) {
                continue;
            }
            const engine::PixelRect m =
                t->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect();
            const float x0 = std::max(r.x, m.x), y0 = std::max(r.y, m.y);
            const float x1 = std::min(r.x + r.width, m.x + m.width),
                        y1 = std::min(r.y + r.height, m.y + m.height);
            if (x1 - x0 < 1 || y1 - y0 < 1) {
                return std::nullopt;
            }
            r = {x0, y0, x1 - x0, y1 - y0};
        }
        return r;
    }
    /// The topmost full-screen dim: what lies below it in its canvas or in lower canvases is hidden.
    const engine::GameObject* TopDim(int width, int height) {
        const engine::GameObject* top = nullptr;
        for (const auto* image : GetEngine().Scenes().FindAll<engine::Image>()) {
            const engine::PixelRect r = image->Rect()->ScreenRect();
            if (image->DrawColor().a >= 0.3f && image->RaycastTarget() && FullScreen(r, width, height) &&
                (top == nullptr || Order(image->GetGameObject()) >= Order(*top))) {
                top = &image->GetGameObject();
            }
        }
        return top;
    }
    static bool FullScreen(const engine::PixelRect& r, int width, int height) {
        return r.x <= 0 && r.y <= 0 && r.x + r.width >= static_cast<float>(width) &&
               r.y + r.height >= static_cast<float>(height);
    }
    /// An image smaller than the screen with a label on it and nothing to press (the level
    /// caption, a balance): one control with its labels.
    static bool Panel(const engine::GameObject& object, int width, int height) {
        const auto* image = object.GetComponent<engine::Image>();
        return image != nullptr && image->IsActiveAndEnabled() &&
               !object.GetComponentsInChildren<engine::Text>().empty() &&
               object.GetComponentsInChildren<engine::Button>().empty() &&
               object.GetComponentsInChildren<engine::Slider>().empty() &&
               object.GetComponentsInChildren<Rework::UI::CharacterIcon>().empty() &&
               !FullScreen(image->Rect()->ScreenRect(), width, height);
    }
    static bool OnPanel(const engine::GameObject& object, int width, int height) {
        for (const engine::Transform* t = object.GetTransform().Parent(); t != nullptr; t = t->Parent()) {
            if (Panel(t->GetGameObject(), width, height)) {
                return true;
            }
        }
        return false;
    }
    /// Buttons, sliders, shop icons, panels and the labels on none of them, as shown at this size.
    std::vector<Control> Controls(int width, int height) {
        std::vector<Control> controls;
        const engine::GameObject* dim = TopDim(width, height);
        const auto add = [&](const engine::GameObject& object, engine::PixelRect rect) {
            if (dim != nullptr && Order(object) <= Order(*dim) && !Below(object, *dim)) {
                return;  // covered by the dim
            }
            if (const auto clipped = Clip(rect, object)) {
                controls.push_back({object.Path(), *clipped, &object});
            }
        };
        const auto screenRect = [](const engine::Component& c) {
            return c.GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect();
        };
        const engine::SceneManager& scenes = GetEngine().Scenes();
        for (const auto* button : scenes.FindAll<engine::Button>()) {
            add(button->GetGameObject(), screenRect(*button));
        }
        for (const auto* slider : scenes.FindAll<engine::Slider>()) {
            add(slider->GetGameObject(), screenRect(*slider));
        }
        for (const auto* icon : scenes.FindAll<Rework::UI::CharacterIcon>()) {
            add(icon->GetGameObject(), screenRect(*icon));
        }
        for (const auto* image : scenes.FindAll<engine::Image>()) {
            if (Panel(image->GetGameObject(), width, height) &&
                image->GetComponent<engine::Button>() == nullptr &&
                image->GetComponent<Rework::UI::CharacterIcon>() == nullptr) {
                add(image->GetGameObject(), screenRect(*image));
            }
        }
        for (const auto* text : scenes.FindAll<engine::Text>()) {
            const auto drawn = text->DrawnRect();
            if (!drawn || text->DrawColor().a < 0.05f ||
                Above<engine::Button>(text->GetGameObject()) != nullptr ||
                Above<engine::Slider>(text->GetGameObject()) != nullptr ||
                OnPanel(text->GetGameObject(), width, height)) {
                continue;  // nothing drawn, or part of a control (a button's label is checked to fit it)
            }
            add(text->GetGameObject(), *drawn);
        }
        return controls;
    }
    /// No two controls overlap, each lies inside the safe screen, each button's label fits it.
    void Check(const std::string& screen) {
        for (const auto& [width, height] : Sizes) {
            SetScreen(width, height);
            const std::string at =
                " on the " + screen + " screen at " + std::to_string(width) + "x" + std::to_string(height);
            const float margin = 0.03f * static_cast<float>(std::min(width, height));
            const std::vector<Control> controls = Controls(width, height);
            EXPECT_FALSE(controls.empty()) << at;
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const Control& a = controls[i];
                seen.insert(a.path);
                EXPECT_TRUE(a.rect.x >= margin && a.rect.y >= margin &&
                            a.rect.x + a.rect.width <= static_cast<float>(width) - margin &&
                            a.rect.y + a.rect.height <= static_cast<float>(height) - margin)
                    << a.path << " leaves the safe screen" << at << ": " << a.rect.x << ", " << a.rect.y
                    << " " << a.rect.width << "x" << a.rect.height;
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    const Control& b = controls[j];
                    if (Below(*a.object, *b.object) || Below(*b.object, *a.object)) {
                        continue;
                    }
                    EXPECT_LT(Overlap(a.rect, b.rect), 1.0f) << a.path << " overlaps " << b.path << at;
                }
            }
            for (const auto* button : GetEngine().Scenes().FindAll<engine::Button>()) {
                const engine::PixelRect r =
                    button->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect();
                for (const auto* text : button->GetGameObject().GetComponentsInChildren<engine::Text>()) {
                    if (const auto drawn = text->DrawnRect()) {
                        EXPECT_TRUE(drawn->x >= r.x - 1 && drawn->x + drawn->width <= r.x + r.width + 1)
                            << text->GetGameObject().Path() << " runs out of its button" << at;
                    }
                }
            }
        }
        SetScreen(1080, 1920);
    }
    std::set<std::string> seen;
};

// Every screen of a level and the shop, at five shapes from 9:21 to 16:9: nothing a player reads
// or touches lies under another control, and everything is inside the safe screen (3 % of the
// shorter side in from each edge, clear of rounded corners and bezels).
TEST_F(ScreenLayoutTest, NoControlLiesUnderAnotherOnAnyScreenShape) {
    engine::Scene& level = Load("scenes/levels/level1.scene.json");
    Check("pre-race");
    engine::testing::ComponentIn<engine::Button>(level, "PreRaceUI/MapButton").Press();
    StepFrames(1);
    Check("map");
    engine::testing::ComponentIn<engine::Button>(level, "PreRaceUI/Map/BackButton").Press();
    TapStart(level);
    StepSeconds(4.5);
    Check("race");
    auto& pause = engine::testing::ComponentIn<Rework::PauseMenu>(level, "PauseMenu");
    pause.Pause();
    StepFrames(1);
    Check("pause");
    engine::testing::ComponentIn<engine::Button>(level, "PauseMenu/Overlay/SettingsButton").Press();
    Check("settings");
    engine::testing::ComponentIn<engine::Button>(level, "PauseMenu/Overlay/Settings/Box/ResetButton").Press();
    Check("reset question");
    engine::testing::ComponentIn<engine::Button>(level, "PauseMenu/Overlay/Settings/Confirm/Box/CancelButton")
        .Press();
    pause.Resume();
    const std::pair<const char*, const char*> ends[] = {{"EndScreens/Win", "EndScreens/Win/Time"},
                                                        {"EndScreens/Lose", "EndScreens/Lose/Reason"}};
    for (const auto& [end, label] : ends) {
        engine::testing::ObjectIn(level, end).SetActive(true);
        // The longest texts these screens write.
        engine::testing::ComponentIn<engine::Text>(level, label)
            .SetText(std::string(label).ends_with("Time") ? "188.8 s  (best 188.8 s)"
                                                          : "Knocked out at the bumper wall");
        if (std::string(label).ends_with("Reason")) {
            engine::testing::ComponentIn<engine::Text>(level, "EndScreens/Lose/Distance")
                .SetText("888 m of 888 m");
        }
        Check(end);
        engine::testing::ObjectIn(level, end).SetActive(false);
    }
    for (const char* control :
         {"PreRaceUI/StartButton", "PreRaceUI/Map/World3/LevelTile", "PauseMenu/Overlay/HomeButton",
          "PauseMenu/Overlay/Settings/Box/EffectsSlider", "EndScreens/Win/Time", "EndScreens/Lose/Reason",
          "RaceUI/PlaceLabel"}) {
        EXPECT_TRUE(seen.contains(control)) << control << " was never on screen";
    }
}

TEST_F(ScreenLayoutTest, NoControlOfTheShopLiesUnderAnotherOnAnyScreenShape) {
    engine::Scene& shop = Load("scenes/shop.scene.json");
    StepFrames(2);
    Check("shop");
    // The dearest skin, locked: its name, what the balance lacks, and the strip scrolled to its end.
    auto& setup = engine::testing::ComponentIn<Rework::UI::ShopSetup>(shop, "ShopUI");
    Rework::UI::CharacterIcon& last = *setup.ScrollView()->Icons().back();
    last.Clicked(last);
    auto& content = engine::testing::ComponentIn<engine::RectTransform>(shop, "ShopUI/Strip/Content");
    content.SetAnchoredPosition({-content.Rect().width, 0});
    StepFrames(1);
    Check("shop, the last skin viewed");
    for (const char* control : {"ShopUI/BackButton", "ShopUI/SkinName", "ShopUI/Needed", "ShopUI/MoreRight",
                                "ShopUI/MoreLeft", "ShopUI/Balance", "ShopUI/BuyButton"}) {
        EXPECT_TRUE(seen.contains(control)) << control << " was never on screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelUiTest,
                         ::testing::Values("scenes/levels/level1.scene.json",
                                           "scenes/levels/level2.scene.json",
                                           "scenes/levels/level3.scene.json",
                                           "scenes/demo/mixed-race.scene.json"));

}  // namespace
