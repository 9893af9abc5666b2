/*
 * Tests the loading screen and the level caption on objects built from JSON, with no scene loading
 * behind them. The loading screen tests raise the loader's events by hand: the start and end
 * events switch the canvas on and off, while progress moves the bar whether or not the canvas
 * shows. The caption tests step one frame after building, so that the component has run before its
 * label or log is read.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/LevelShow.h"
#include "game/frame/LoadingScreen.h"
#include "tests/game/player/GameUiFixture.h"

namespace {

class LoadingScreenTest : public engine::testing::GameUiFixture {
protected:
    // The loader is created before the screen, which then has something to subscribe to when Build
    // makes it.
    LoadingScreenTest() {
        loader = &CreateObject("Loader").AddComponent<LevelLoader>();
        loader->SetEnabled(false);  // the test raises its events itself
        // References start from an object's "id", so "canvas/Bar" is the object that Find knows as
        // "LoadingCanvas/Bar". The fill has no width of its own and both its anchors are at the
        // left edge, so the slider value alone decides how much of the 500 wide bar it covers.
        Build(R"({"objects": [
          {"id": "canvas", "name": "LoadingCanvas", "components": [{"type": "engine.Canvas"}],
           "children": [{"name": "Bar", "components": [
             {"type": "engine.RectTransform", "fields": {"_sizeDelta": [500, 50]}},
             {"type": "engine.Slider", "fields": {"_fillRect": {"ref": "canvas/Bar/Fill"}}}],
             "children": [{"name": "Fill", "components": [
               {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [0, 1],
                 "_pivot": [0, 0.5], "_sizeDelta": [0, 0]}}]}]}]},
          {"name": "Screen", "components": [{"type": "LoadingScreen",
            "fields": {"_canvas": {"ref": "canvas"}, "_progressBar": {"ref": "canvas/Bar"}}}]}]})");
        canvas = &Find<engine::Canvas>("LoadingCanvas");
        fill = &Find<engine::RectTransform>("LoadingCanvas/Bar/Fill");
    }
    // These point to objects that the engine owns; `loader` dangles once a test has destroyed its
    // object.
    LevelLoader* loader = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* fill = nullptr;
};

TEST_F(LoadingScreenTest, ShowsTheCanvasDuringALoadWithTheProgressOnTheBar) {
    EXPECT_FALSE(canvas->Enabled());
    loader->LoadingProgressUpdated.Raise(0.3f);  // the boot preload: progress without the canvas
    EXPECT_FALSE(canvas->Enabled());
    // 0.3 of the 500 wide bar is 150; the 0.8 raised below gives 400.
    EXPECT_FLOAT_EQ(fill->CanvasRect().width, 150);
    loader->LevelLoading.Raise();
    EXPECT_TRUE(canvas->Enabled());
    loader->LoadingProgressUpdated.Raise(0.8f);
    EXPECT_FLOAT_EQ(Find<engine::Slider>("LoadingCanvas/Bar").Value(), 0.8f);
    EXPECT_FLOAT_EQ(fill->CanvasRect().width, 400);
    loader->LevelLoaded.Raise();
    EXPECT_FALSE(canvas->Enabled());
}

TEST_F(LoadingScreenTest, ADisabledScreenNoLongerListensEvenIfTheLoaderWentFirst) {
    Find<LoadingScreen>("Screen").SetEnabled(false);
    // The count shows that disabling really unsubscribes, rather than leaving a handler that
    // ignores the event.
    EXPECT_EQ(loader->LevelLoading.Count(), 0u);
    loader->LevelLoading.Raise();
    EXPECT_FALSE(canvas->Enabled());
    Find<LoadingScreen>("Screen").SetEnabled(true);
    engine::Destroy(loader->GetGameObject());
    // Gives the destruction a frame to take effect, so the loader is gone when the screen is
    // disabled.
    StepFrames(1);
    Find<LoadingScreen>("Screen").SetEnabled(false);  // must not touch the destroyed loader
    SUCCEED();
}

class LevelShowTest : public engine::testing::GameUiFixture {};

TEST_F(LevelShowTest, CaptionsTheFirstLabelOnItsObjectOrBelow) {
    struct Case {
        int location, level;
        const char* caption;
    };
    for (const Case c : {Case{2, 5, "Level 2-5"}, Case{1, 10, "Level 1-10"}, Case{0, 0, "Level 0-0"}}) {
        // Objects of earlier cases stay in the scene, so each case needs its own name: location 2
        // and level 5 give "Show25".
        const std::string name = std::string("Show") + std::to_string(c.location) + std::to_string(c.level);
        Build(R"({"objects": [{"name": ")" + name + R"(", "components": [{"type": "LevelShow",
          "fields": {"_location": )" +
              std::to_string(c.location) + R"(, "_level": )" + std::to_string(c.level) +
              R"(}}], "children": [{"name": "Label", "components": [{"type": "engine.Text"}]}]}]})");
        StepFrames(1);
        EXPECT_EQ(Find<engine::Text>(name + "/Label").GetText(), c.caption);
    }
}

TEST_F(LevelShowTest, WithoutALabelItSaysSo) {
    // A missing label is logged as an error and the frame still completes.
    CreateObject("Bare").AddComponent<LevelShow>();
    StepFrames(1);
    EXPECT_TRUE(Logged().Contains("no text label", engine::LogLevel::Error));
}

}  // namespace
