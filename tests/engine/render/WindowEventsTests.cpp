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
    WindowEventsTest() { InstallModules(GetEngine()); }
};

TEST_F(WindowEventsTest, MinimiseAndFocusReachTheComponentsAtTheNextFrame) {
    auto& recorder = CreateObject("Recorder").AddComponent<PauseRecorder>();
    RenderService& render = GetEngine().GetService<RenderService>();
    render.WindowPaused(true);
    render.WindowFocused(false);
    EXPECT_TRUE(recorder.calls.empty());
    StepFrames(1);
    render.WindowPaused(false);
    render.WindowFocused(true);
    StepFrames(1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"paused", "unfocused", "resumed", "focused"}));
}

}  // namespace
}  // namespace engine
