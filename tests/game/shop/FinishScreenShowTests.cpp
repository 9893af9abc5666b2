/*
 * Checks the win and lose screens of a level together with the level loader, the reward count and
 * the screen animator. Most tests boot through a scene whose loader opens a level, show a screen
 * through the component and press its button to see which level follows; the last one runs a level
 * without a loader. Loading takes several frames, so the helpers step until the wanted scene is
 * active before its objects are used. Pointers into a level must be fetched again once that level
 * has been replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/frame/LevelLoader.h"
#include "game/shop/FinishScreenShow.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

/// The end screens of a level: a hidden win and lose screen, each with a button, and the game's
/// end-screen animator on the FinishScreenShow's object.
std::string EndScreens(const std::string& marker) {
    // Both screens start inactive, so the reward inside the win screen is not paid until that
    // screen is shown. It pays 500 at 60 coins per second, one coin a step at 60 frames per
    // second, which leaves ample time to press Next during the count.
    return R"({"objects": [{"name": ")" + marker + R"("}, {"id": "screens", "components": [
      {"type": "engine.Animator", "fields": {"_controller": {"asset": "anim/end-screen.controller.json"}}},
      {"type": "FinishScreenShow", "fields": {"_winScreen": {"ref": "win"}, "_loseScreen": {"ref": "lose"},
        "_nextButton": {"ref": "win/Next", "component": "engine.Button"},
        "_restartButton": {"ref": "lose/Restart", "component": "engine.Button"}}}],
      "children": [
        {"id": "win", "active": false, "children": [{"name": "Next", "components": [{"type": "engine.Button"}]},
          {"name": "Coins", "components": [{"type": "EndScreenFillCoins",
            "fields": {"_coinsPerLevel": 500, "_speedFillingCoinsPerSecond": 60}},
            {"type": "engine.Text", "fields": {"_text": "+ 0"}}]}]},
        {"id": "lose", "active": false, "children": [{"name": "Restart", "components": [{"type": "engine.Button"}]}]}]}]})";
}

/// Scratch content: a boot scene with the level loader and two levels with end screens.
class FinishScreenShowTest : public GameContentFixture {
protected:
    FinishScreenShowTest() : GameContentFixture(ContentFolder::Scratch) {
        const std::filesystem::path content(KNOCKABOUT_CONTENT_DIR);
        for (const char* file :
             {"anim/end-screen.controller.json", "anim/ui/screen_idle.clip.json",
              "anim/ui/win_screen_show.clip.json", "anim/ui/loose_screen_show.clip.json"}) {
            // copy_file fails when the target folder is missing, so the folder is made first.
            std::filesystem::create_directories((scratch.Path() / file).parent_path());
            std::filesystem::copy_file(content / file, scratch.Path() / file);
        }
        Write("scenes/level1.scene.json", EndScreens("Marker-level1"));
        Write("scenes/level2.scene.json", EndScreens("Marker-level2"));
        // The order of _levels defines the stored level index, counted from 0: level1 is 0 and
        // level2 is 1.
        Write("levels.asset.json", R"({"type": "LevelsContainer", "fields": {"_scenesForPreload": [],
          "_levels": ["scenes/level1.scene.json", "scenes/level2.scene.json"]}})");
        Write("scenes/boot.scene.json",
              R"({"objects": [{"name": "Loader", "components": [{"type": "LevelLoader",
          "fields": {"_levelsContainer": {"asset": "levels.asset.json"}}}]}]})");
    }

    /// Boots and runs frames until `level` is the active scene and its end screens have started.
    void BootInto(const std::string& level) {
        // Only the boot scene is requested here; its loader then opens the level, and that is the
        // scene waited for.
        GetEngine().Scenes().LoadSceneAsync("scenes/boot.scene.json");
        WaitFor(level);
    }
    void WaitFor(const std::string& level) {
        // Both conditions are needed, the right active scene and its end screens. The limit of 60
        // frames turns a load that never finishes into a failed assertion instead of an endless
        // loop.
        for (int i = 0; i < 60 && !(Active() == level && Screens() != nullptr); ++i) {
            StepFrames(1);
        }
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(Active(), level);
        StepFrames(1);  // the end screens' Start
    }
    std::string Active() {
        // With no active scene the name is empty, which matches no level, so the wait simply
        // continues.
        const engine::Scene* scene = GetEngine().Scenes().ActiveScene();
        return scene != nullptr ? scene->Name() : "";
    }
    // Looks the object up on each call, so after a level change it returns the new copy, or null
    // while there is none.
    engine::GameObject* Screens() {
        engine::Scene* scene = GetEngine().Scenes().ActiveScene();
        return scene != nullptr ? scene->Find("screens") : nullptr;
    }
    // Needs a loaded level, because the result of Screens is used without a null check; call
    // BootInto or WaitFor first.
    FinishScreenShow& Show() { return *Screens()->GetComponent<FinishScreenShow>(); }
    engine::Button& Button(const std::string& path) {
        return *Screens()->FindChild(path)->GetComponent<engine::Button>();
    }
    bool Playing(const char* state) {
        return Screens()->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
};

TEST_F(FinishScreenShowTest, ShowsEachScreenWithItsAnimatorState) {
    BootInto("level1");
    EXPECT_FALSE(Screens()->FindChild("win")->ActiveSelf());
    IFinishScreen* screens = Screens()->GetComponent<IFinishScreen>();  // as the race outcome sees it
    ASSERT_NE(screens, nullptr);
    screens->ShowWinScreen();
    EXPECT_TRUE(Screens()->FindChild("win")->ActiveSelf());
    EXPECT_FALSE(Screens()->FindChild("lose")->ActiveSelf());
    // No frame is stepped in between, so the animator must already be in the new state when
    // ShowWinScreen returns.
    EXPECT_TRUE(Playing("WinScreenShow"));
    screens->ShowLoseScreen();
    EXPECT_TRUE(Screens()->FindChild("lose")->ActiveSelf());
    EXPECT_TRUE(Playing("LooseScreenShow"));
}

TEST_F(FinishScreenShowTest, NextGoesOnAndRestartReplaysTheLevel) {
    BootInto("level1");
    Show().ShowWinScreen();
    Button("win/Next").Press();
    WaitFor("level2");
    EXPECT_EQ(GetEngine().Scenes().GetSceneByName("level1"), nullptr) << "the level played is unloaded";
    EXPECT_EQ(engine::Prefs::GetInt(LevelLoader::LevelIndexPref), 1);

    // Kept only to be compared, never to be used. Restarting loads a scene of the same name, so
    // WaitFor alone would be satisfied by the old copy; the loop below first waits until the
    // object found is a different one.
    engine::GameObject* before = Screens();
    Show().ShowLoseScreen();
    Button("lose/Restart").Press();
    for (int i = 0; i < 60 && Screens() == before; ++i) {
        StepFrames(1);
    }
    WaitFor("level2");
    EXPECT_FALSE(Screens()->FindChild("lose")->ActiveSelf()) << "a fresh copy of the level";
    // A restart keeps the stored index, while Next moved it from 0 to 1.
    EXPECT_EQ(engine::Prefs::GetInt(LevelLoader::LevelIndexPref), 1);
}

TEST_F(FinishScreenShowTest, NextDuringTheCountShowsTheWholeRewardAlreadyBanked) {
    engine::AnalyticsSdk::Get().Initialize();
    engine::Prefs::SetInt("PlayerCoins", 25);
    BootInto("level1");
    Show().ShowWinScreen();
    // The first shown frame steps the count twice and each later frame once, so three frames give
    // 4.
    StepFrames(3);
    engine::Text& count = *Screens()->FindChild("win/Coins")->GetComponent<engine::Text>();
    EXPECT_EQ(count.GetText(), "+ 4");
    EXPECT_EQ(engine::Prefs::GetInt("PlayerCoins"), 525) << "banked before the count-up";
    // The label is read right after the press, before any frame runs, because the reference points
    // into level1, which is unloaded during the wait below.
    Button("win/Next").Press();
    EXPECT_EQ(count.GetText(), "+ 500");
    WaitFor("level2");
    EXPECT_EQ(engine::Prefs::GetInt("PlayerCoins"), 525);
    // Counts the income events over the whole run, so finishing the count early must not have
    // reported the reward again.
    int income = 0;
    for (const auto& event : engine::AnalyticsSdk::Get().ResourceEvents()) {
        income += event.flowType == engine::ResourceFlowType::Source ? 1 : 0;
    }
    EXPECT_EQ(income, 1) << "the income is reported once";
}

TEST_F(FinishScreenShowTest, ButtonsAreConnectedAtTheFirstStartOnly) {
    BootInto("level1");
    // One handler per button means that one press starts one level change.
    EXPECT_EQ(Button("win/Next").OnClick().Count(), 1u);
    EXPECT_EQ(Button("lose/Restart").OnClick().Count(), 1u);
    Show().SetEnabled(false);
    Show().SetEnabled(true);
    // The frames give a second Start the chance to run, so counts of 0 show that the handlers are
    // not added again.
    StepFrames(2);
    EXPECT_EQ(Button("win/Next").OnClick().Count(), 0u)
        << "disabling disconnects; enabling does not reconnect";
    EXPECT_EQ(Button("lose/Restart").OnClick().Count(), 0u);
}

TEST_F(FinishScreenShowTest, WithoutALevelLoaderAClickIsLoggedAndIgnored) {
    Write("scenes/alone.scene.json", EndScreens("Marker-alone"));
    GetEngine().Scenes().LoadSceneAsync("scenes/alone.scene.json");
    StepFrames(2);
    engine::Scene* alone = GetEngine().Scenes().GetSceneByName("alone");
    ASSERT_NE(alone, nullptr);
    // There is no loader to switch scenes here, so the test makes the loaded scene active itself;
    // the helpers look only at the active scene.
    GetEngine().Scenes().SetActiveScene(*alone);
    WaitFor("alone");
    Show().ShowLoseScreen();
    Button("lose/Restart").Press();
    // A level change would need some frames to show, so a few are run before the scene is checked.
    StepFrames(3);
    EXPECT_TRUE(Logged().Contains("no level loader", engine::LogLevel::Warning));
    EXPECT_EQ(Active(), "alone");
}

}  // namespace
}  // namespace Rework::testing
