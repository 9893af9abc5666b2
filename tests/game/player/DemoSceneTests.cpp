/*
 * Loads the movers demo scene from the game's content and steers its player purely by queued key
 * events, so one test covers the chain from keyboard through running and jumping to pushing a
 * crate. Object() fetches the actors, and frames are stepped between events because the results
 * build up over simulated time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameTypes.h"
#include "game/player/BodyJumper.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

class DemoSceneTests : public GameContentFixture {
protected:
    // Searches rigidbodies only: an object without one gives nullptr even if it exists, and the
    // first match wins among equal names.
    engine::GameObject* Object(const std::string& name) {
        for (engine::Rigidbody* body : GetEngine().Scenes().FindAll<engine::Rigidbody>()) {
            if (body->Name() == name) {
                return &body->GetGameObject();
            }
        }
        return nullptr;
    }
};

TEST_F(DemoSceneTests, ArrowKeysRunThePlayerIntoACrateAndSpaceJumps) {
    auto load = GetEngine().Scenes().LoadSceneAsync("scenes/demo/movers.scene.json");
    StepFrames(3);
    ASSERT_TRUE(load->IsDone());
    engine::GameObject* player = Object("Player");
    engine::GameObject* crate = Object("Crate3");  // straight ahead at z = 18
    ASSERT_NE(player, nullptr);
    ASSERT_NE(crate, nullptr);
    const engine::Vector3 crateStart = crate->GetTransform().Position();
    auto& input = GetEngine().GetService<engine::InputSystem>();
    int jumps = 0;
    player->GetComponent<BodyJumper>()->Jumped().Add([&jumps] { ++jumps; });

    // Up is never released, so the player keeps running through the jump and on into the crate.
    input.QueueKey(engine::Key::Up, true);
    StepSeconds(1);
    input.QueueKey(engine::Key::Space, true);
    StepFrames(1);
    input.QueueKey(engine::Key::Space, false);
    // The peak is sampled every frame, since the jump may be over before the final checks.
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        StepFrames(1);
        highest = std::max(highest, player->GetTransform().Position().y);
    }
    StepSeconds(2);
    EXPECT_EQ(jumps, 1);
    EXPECT_GT(highest, 2.0f);
    EXPECT_GT(player->GetTransform().Position().z, 15);
    EXPECT_GT((crate->GetTransform().Position() - crateStart).Magnitude(), 0.5f);
    EXPECT_EQ(Logged().Errors(), "");
}

}  // namespace
}  // namespace Rework::testing
