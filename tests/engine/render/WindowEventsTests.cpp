/*
 * Drives minimise and focus notices into the render service and watches what a component hears.
 * With the default config the notices wait for the next frame, then arrive as pause and focus
 * callbacks in the order they were given. The scripted fixture turns followWindowState off in the
 * config handed to the engine fixture, and the same notices then reach no component.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineModules.h"
#include "engine/render/RenderService.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class PauseRecorder : public Component {
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused ? "paused" : "resumed"); }
    void OnApplicationFocus(bool focused) override { calls.push_back(focused ? "focused" : "unfocused"); }
    std::vector<std::string> calls;
};

class WindowEventsTest : public testing::EngineFixture {
protected:
    explicit WindowEventsTest(EngineConfig config = {}) : EngineFixture(std::move(config)) {
        InstallModules(GetEngine());
    }
};

EngineConfig Scripted() {
    EngineConfig config;
    config.followWindowState = false;
    return config;
}

class ScriptedWindowEventsTest : public WindowEventsTest {
protected:
    ScriptedWindowEventsTest() : WindowEventsTest(Scripted()) {}
};

TEST_F(WindowEventsTest, MinimiseAndFocusReachTheComponentsAtTheNextFrame) {
    auto& recorder = CreateObject("Recorder").AddComponent<PauseRecorder>();
    RenderService& render = GetEngine().GetService<RenderService>();
    render.WindowPaused(true);
    render.WindowFocused(false);
    // Delivery must not happen inside the WindowPaused or WindowFocused call itself, so the list
    // is still empty here.
    EXPECT_TRUE(recorder.calls.empty());
    // Stepping between the two pairs gives each its own frame, so the final list fixes the order
    // both within a frame and across frames.
    StepFrames(1);
    render.WindowPaused(false);
    render.WindowFocused(true);
    StepFrames(1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"paused", "unfocused", "resumed", "focused"}));
}

TEST_F(ScriptedWindowEventsTest, AScriptedRunIgnoresMinimiseAndFocus) {
    auto& recorder = CreateObject("Recorder").AddComponent<PauseRecorder>();
    RenderService& render = GetEngine().GetService<RenderService>();
    render.WindowPaused(true);
    render.WindowFocused(false);
    StepFrames(2);
    EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
}  // namespace engine
