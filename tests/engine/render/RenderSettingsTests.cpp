#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/RenderService.h"
#include "engine/render/RenderSettings.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class RenderSettingsTest : public testing::EngineFixture {
protected:
    RenderSettingsTest() { InstallRender(GetEngine()); }
    const RenderSettings* InForce() { return GetEngine().GetService<RenderService>().Settings(); }
};

// A level's own sky and fog are enabled after the shared scene's, and they are the ones in force
// until the level goes; then the shared look applies again.
TEST_F(RenderSettingsTest, TheSettingsEnabledLastAreInForceUntilTheyGo) {
    EXPECT_EQ(InForce(), nullptr);
    auto& shared = CreateObject("SharedLook").AddComponent<RenderSettings>();
    EXPECT_EQ(InForce(), &shared);
    GameObject& level = CreateObject("WorldLook");
    auto& own = level.AddComponent<RenderSettings>();
    EXPECT_EQ(InForce(), &own);
    level.SetActive(false);
    EXPECT_EQ(InForce(), &shared);
}

}  // namespace
}  // namespace engine
