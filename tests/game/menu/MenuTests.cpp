/*
 * Checks the pause menu with its settings and reset, the level records, the map's level states and
 * the lose screen's text. PauseMenuTests spawns the menu prefab in a running engine, presses its
 * buttons and keys, then reads the menu, the time scale and Prefs; the record and map tests reuse
 * it just for the engine, its content and Prefs. The restart test builds its own engines over one
 * data folder, and the lose reason test needs none. Both unnamed namespaces are one and the same
 * within a source file, so the fixture is visible in the second.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/EngineModules.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderService.h"
#include "game/GameTypes.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/LevelRecords.h"
#include "game/menu/EndScreenSummary.h"
#include "game/menu/GameSettings.h"
#include "game/menu/PauseMenu.h"
#include "game/menu/SettingsPanel.h"
#include "game/menu/WorldMap.h"
#include "game/shop/Coins.h"
#include "game/shop/ShopSetup.h"
#include "game/shop/SkinChanger.h"
#include "tests/support/GameContentFixture.h"
#include "tests/support/TempDir.h"

namespace {

using Rework::GameSettings;
using Rework::PauseMenu;
using Rework::SettingsPanel;

class PauseMenuTests : public Rework::testing::GameContentFixture {
protected:
    void SetUp() override {
        _menu = &Spawn("prefabs/ui/pause-menu.prefab.json");
        StepFrames(1);
    }
    PauseMenu& Menu() { return *_menu->GetComponent<PauseMenu>(); }
    // Throws when the path leads nowhere, which GoogleTest reports as a failure of this one test
    // with the path in the message; using a null pointer could take the whole run down.
    engine::GameObject& Part(const std::string& path) {
        engine::Transform* found = _menu->GetTransform().Find(path);
        if (found == nullptr) {
            throw std::runtime_error("no object " + path);
        }
        return found->GetGameObject();
    }
    engine::Button& ButtonAt(const std::string& path) { return *Part(path).GetComponent<engine::Button>(); }
    SettingsPanel& Settings() { return *Part("Overlay/Settings").GetComponent<SettingsPanel>(); }
    // Down and up each get their own frame, so the key is up again before the next press.
    void PressEscape() {
        auto& input = GetEngine().GetService<engine::InputSystem>();
        input.QueueKey(engine::Key::Escape, true);
        StepFrames(1);
        input.QueueKey(engine::Key::Escape, false);
        StepFrames(1);
    }

    engine::GameObject* _menu = nullptr;
};

TEST_F(PauseMenuTests,
       TheButtonEscapeControllerStartFocusLossAndMinimiseEachPauseAndResumeRestoresTheTimeScale) {
    // Half speed and not 1, so that a resume which simply set the scale to 1 would fail.
    engine::Time::SetTimeScale(0.5f);
    const std::pair<const char*, std::function<void()>> pausers[] = {
        {"button", [&] { ButtonAt("PauseButton").Press(); }},
        {"escape", [&] { PressEscape(); }},
        {"controller start",
         [&] {
             auto& input = GetEngine().GetService<engine::InputSystem>();
             input.QueueControllerButton(engine::ControllerButton::Start, true);
             StepFrames(1);
             input.QueueControllerButton(engine::ControllerButton::Start, false);
             StepFrames(1);
         }},
        {"focus loss",
         [&] {
             // Focus is back before the checks run, so this also shows that regaining it does not
             // resume the game. The minimise case does the same.
             engine::Application::SetFocused(false);
             StepFrames(1);
             engine::Application::SetFocused(true);
             StepFrames(1);
         }},
        {"minimise",
         [&] {
             engine::Application::SetPaused(true);
             StepFrames(1);
             engine::Application::SetPaused(false);
             StepFrames(1);
         }},
    };
    for (const auto& [what, pause] : pausers) {
        pause();
        EXPECT_TRUE(Menu().IsPaused()) << what;
        EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << what;
        EXPECT_TRUE(Part("Overlay").ActiveSelf()) << what;
        EXPECT_FALSE(Part("PauseButton").ActiveSelf()) << what;
        ButtonAt("Overlay/ResumeButton").Press();
        EXPECT_FALSE(Menu().IsPaused()) << what;
        EXPECT_EQ(engine::Time::TimeScale(), 0.5f) << what;
        EXPECT_FALSE(Part("Overlay").ActiveSelf()) << what;
    }
    ButtonAt("PauseButton").Press();
    PressEscape();
    EXPECT_FALSE(Menu().IsPaused()) << "Escape resumes";
}

// Each press closes just the innermost open layer. The outer ones have to survive it, which is why
// they are checked between the presses.
TEST_F(PauseMenuTests, EscapeStepsBackOutOfTheConfirmationThenTheSettingsThenThePause) {
    ButtonAt("PauseButton").Press();
    ButtonAt("Overlay/SettingsButton").Press();
    ASSERT_TRUE(Settings().IsOpen());
    ButtonAt("Overlay/Settings/Box/ResetButton").Press();
    ASSERT_TRUE(Settings().Confirming());
    PressEscape();
    EXPECT_FALSE(Settings().Confirming());
    EXPECT_TRUE(Settings().IsOpen());
    PressEscape();
    EXPECT_FALSE(Settings().IsOpen());
    EXPECT_TRUE(Menu().IsPaused());
    PressEscape();
    EXPECT_FALSE(Menu().IsPaused());
}

TEST_F(PauseMenuTests, ResetClearsLevelCoinsAndSkinsOnlyAfterTheConfirmationAndKeepsTheSettings) {
    const auto store = [] {
        engine::Prefs::SetInt(LevelLoader::LevelIndexPref, 2);
        engine::Prefs::SetInt(Coins::PlayerCoinsPref, 340);
        engine::Prefs::SetInt(SkinChanger::PlayerSkinPref, 3);
        engine::Prefs::SetInt(Rework::UI::ShopSetup::SkinKey(3), 1);
        engine::Prefs::SetInt(Rework::UI::ShopSetup::SkinKey(12), 1);
        engine::Prefs::SetInt("Skin", 7);  // not a skin key: only the "Skin_" prefix goes
        Rework::LevelRecords::RecordWin(4, 33.5f, nullptr);
    };
    store();
    GameSettings::SetMusicVolume(40);
    ButtonAt("PauseButton").Press();
    ButtonAt("Overlay/SettingsButton").Press();
    ButtonAt("Overlay/Settings/Box/ResetButton").Press();
    ButtonAt("Overlay/Settings/Confirm/Box/CancelButton").Press();
    // Cancel has to leave all these keys in place; without this pass, a reset that ran before the
    // confirmation would go unnoticed.
    for (const char* key : {LevelLoader::LevelIndexPref, Coins::PlayerCoinsPref, SkinChanger::PlayerSkinPref,
                            "Skin_3", "Skin_12", "level_best_ms_4", "level_stars_4"}) {
        EXPECT_TRUE(engine::Prefs::HasKey(key)) << "cancel cleared " << key;
    }

    int resets = 0;
    // Subscribed after the cancel, so it counts the confirmed reset alone. The settings are still
    // open here, because Cancel closes only the confirmation.
    Settings().ProgressReset.Add([&resets] { ++resets; });
    ButtonAt("Overlay/Settings/Box/ResetButton").Press();
    ButtonAt("Overlay/Settings/Confirm/Box/ConfirmButton").Press();
    EXPECT_EQ(resets, 1);
    for (const char* key : {LevelLoader::LevelIndexPref, Coins::PlayerCoinsPref, SkinChanger::PlayerSkinPref,
                            "Skin_3", "Skin_12", "level_best_ms_4", "level_stars_4"}) {
        EXPECT_FALSE(engine::Prefs::HasKey(key)) << key;
    }
    EXPECT_EQ(engine::Prefs::GetInt("Skin"), 7);
    EXPECT_EQ(GameSettings::MusicVolume(), 40);
    EXPECT_FALSE(Menu().IsPaused()) << "a reset goes back to the game";
}

TEST_F(PauseMenuTests, TheControlsChangeAndShowTheStoredSettings) {
    ButtonAt("PauseButton").Press();
    ButtonAt("Overlay/SettingsButton").Press();
    auto& effects = *Part("Overlay/Settings/Box/EffectsSlider").GetComponent<engine::Slider>();
    EXPECT_EQ(effects.Value(), 100.0f);
    // The slider takes fractions but the setting is a whole percent: 35.4 is stored as 35, and the
    // effects group plays at 35 / 100 = 0.35.
    effects.SetValue(35.4f);
    EXPECT_EQ(GameSettings::EffectsVolume(), 35);
    EXPECT_FLOAT_EQ(engine::Audio::Volume(engine::AudioGroup::Effects), 0.35f);
    ButtonAt("Overlay/Settings/Box/HapticsButton").Press();
    EXPECT_FALSE(engine::HapticsService::Get().Enabled());
    // Asks for a pulse directly, since the disabled flag alone would not show that pulses are
    // really held back.
    engine::Haptics::LightImpact();
    EXPECT_TRUE(engine::Haptics::Pulses().empty()) << "haptics off plays no pulse";
    ButtonAt("Overlay/Settings/Box/QualityButton").Press();
    EXPECT_FALSE(GetEngine().GetService<engine::RenderService>().Quality().shadows);
    const auto label = [&](const char* button) {
        return Part(std::string("Overlay/Settings/Box/") + button + "/Label")
            .GetComponent<engine::Text>()
            ->GetText();
    };
    EXPECT_EQ(label("HapticsButton"), "Vibration: OFF");
    EXPECT_EQ(label("QualityButton"), "Graphics: LOW");
}

// A store holding the settings, opened by two engines in turn as two runs of the game would.
TEST(GameSettingsTests, SettingsSurviveARestartAndOutOfRangeValuesAreClamped) {
    engine::testing::TempDir data;
    // Each call is one run of the game: an engine is built over the shared folder, lives while
    // `body` runs and is destroyed before the next call, so the second run gets its settings from
    // what the first one stored. The modules and game types have to be in place before `body` uses
    // the services.
    const auto run = [&](const std::function<void()>& body) {
        engine::EngineConfig config;
        config.dataDir = data.Path().string();
        engine::Engine engine(config);
        engine::InstallModules(engine);
        RegisterGameTypes(engine.Types());
        body();
    };
    run([] {
        GameSettings::SetEffectsVolume(20);
        GameSettings::SetMusicVolume(130);
        GameSettings::SetHaptics(false);
        GameSettings::SetHighQuality(false);
    });
    run([] {
        // Hands the stored values to the audio, haptics and render services; no setter has been
        // called in this second engine.
        GameSettings::Apply();
        EXPECT_EQ(GameSettings::EffectsVolume(), 20);
        EXPECT_EQ(GameSettings::MusicVolume(), 100);
        EXPECT_FLOAT_EQ(engine::Audio::Volume(engine::AudioGroup::Effects), 0.2f);
        EXPECT_FALSE(engine::HapticsService::Get().Enabled());
        EXPECT_FALSE(engine::Engine::Current().GetService<engine::RenderService>().Quality().shadows);
        // Written past the setter, so the clamp to 0 has to happen on reading as well.
        engine::Prefs::SetInt(GameSettings::EffectsVolumePref, -5);  // a damaged store
        EXPECT_EQ(GameSettings::EffectsVolume(), 0);
    });
}

}  // namespace

namespace {

// Each level keeps its best time and its most stars; a slower or worse race changes neither, and
// damaged values read back as no record.
TEST_F(PauseMenuTests, ALevelKeepsItsBestTimeAndMostStars) {
    using Rework::LevelRecords;
    Rework::StarTimes times;
    // Each pair holds the two-star limit, then the three-star limit. On level 0 a time of 41.2 s
    // earns 1 star, 36 s earns 2, and exactly 35 s still earns 3.
    times.levels = {{40, 35}, {50, 45}};
    struct Race {
        int level;
        float seconds;
        int stars;
        bool newBest;
        float best;
        int kept;
    };
    // The races share one store and build on each other, so their order matters. 44 s after 36 s
    // leaves 36 s and 2 stars in place, a repeated 35 s is no new best, and level 7 has no entry
    // in `times`, so its win gets 1 star.
    for (const Race race : {Race{0, 41.2f, 1, true, 41.2f, 1}, Race{0, 36.0f, 2, true, 36.0f, 2},
                            Race{0, 44.0f, 1, false, 36.0f, 2}, Race{0, 35.0f, 3, true, 35.0f, 3},
                            Race{0, 35.0f, 3, false, 35.0f, 3}, Race{1, 45.0f, 3, true, 45.0f, 3},
                            Race{7, 20.0f, 1, true, 20.0f, 1}}) {
        const LevelRecords::Win win = LevelRecords::RecordWin(race.level, race.seconds, &times);
        EXPECT_EQ(win.stars, race.stars) << race.level << " in " << race.seconds;
        EXPECT_EQ(win.newBest, race.newBest) << race.level << " in " << race.seconds;
        EXPECT_FLOAT_EQ(win.bestSeconds, race.best);
        EXPECT_FLOAT_EQ(*LevelRecords::BestSeconds(race.level), race.best);
        EXPECT_EQ(LevelRecords::Stars(race.level), race.kept);
    }
    EXPECT_FALSE(LevelRecords::BestSeconds(2)) << "never won";
    EXPECT_EQ(LevelRecords::Stars(2), 0);
    engine::Prefs::SetInt("level_best_ms_2", -5);
    engine::Prefs::SetInt("level_stars_2", 9);
    EXPECT_FALSE(LevelRecords::BestSeconds(2));
    EXPECT_EQ(LevelRecords::Stars(2), 0);
    // Level 2 lies past the two entries of `times`, so even this win earns 1 star. It replaces the
    // stored 9, which shows that a damaged value is not kept as the higher one.
    EXPECT_EQ(LevelRecords::RecordWin(2, 90, &times).stars, 1) << "a damaged record is overwritten";
    EXPECT_EQ(LevelRecords::Stars(2), 1);

    const auto shipped = Rework::StarTimes::Get();
    ASSERT_NE(shipped, nullptr);
    ASSERT_EQ(shipped->levels.size(), 15u) << "star times for every level";
    for (const Rework::StarTime& t : shipped->levels) {
        // With equal or swapped limits no time could earn exactly two stars.
        EXPECT_LT(t.threeStars, t.twoStars);
    }
}

// Levels before the stored one were passed, a won record unlocks a level after it (the list
// starts again after the last level), the rest are locked.
TEST_F(PauseMenuTests, AMapLevelIsCurrentWonOrLocked) {
    using Rework::UI::LevelState;
    // Gives level 9 a record while most cases store level 3, so 9 is Won although 4, also past 3
    // but without a record, is Locked.
    Rework::LevelRecords::RecordWin(9, 40, nullptr);
    struct Case {
        int index, stored;
        LevelState state;
    };
    for (const Case c :
         {Case{3, 3, LevelState::Current}, Case{0, 3, LevelState::Won}, Case{2, 3, LevelState::Won},
          Case{4, 3, LevelState::Locked}, Case{9, 3, LevelState::Won}, Case{14, 0, LevelState::Locked},
          Case{0, 0, LevelState::Current}}) {
        EXPECT_EQ(Rework::UI::WorldMap::StateOf(c.index, c.stored), c.state)
            << c.index << " with " << c.stored;
    }
}

TEST(EndScreenSummaryTests, TheLoseScreenSaysWhy) {
    using Rework::UI::EndScreenSummary;
    struct Case {
        bool fell;
        int place;
        const char* knockedBy;
        const char* reason;
    };
    // A knock goes before a fall, as the case with both shows, and a fall goes before the place.
    // 11 takes "th" while 22 goes back to "nd", and for the largest int the text leaves the place
    // out.
    for (const Case c :
         {Case{true, 6, "", "You fell"}, Case{false, 2, "", "2nd \u2014 only the winner goes on"},
          Case{false, 3, "", "3rd \u2014 only the winner goes on"},
          Case{false, 11, "", "11th \u2014 only the winner goes on"},
          Case{false, 22, "", "22nd \u2014 only the winner goes on"},
          Case{false, 4, "at the sweeper", "Knocked out at the sweeper"},
          Case{true, 6, "by a fruit bomb", "Knocked out by a fruit bomb"},
          Case{false, 2147483647, "", "Only the winner goes on"}}) {
        // Starts out filled, so that appending to it instead of replacing it would show.
        std::string out = "stale";
        EndScreenSummary::WriteLoseReason(c.fell, c.place, c.knockedBy, out);
        EXPECT_EQ(out, c.reason);
    }
}

}  // namespace
