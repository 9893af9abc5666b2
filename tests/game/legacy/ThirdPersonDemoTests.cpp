/*
 * Loads the third-person demo scene, lets its scripted input play for 1140 frames (19 s at 60 a
 * second) and checks what the hero did on the way. The wall run, the ledge, the double jump and
 * the platform ride are passing events, so the loop records each as it happens and the
 * expectations read the records afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/legacy/thirdperson/MyCharAnimThirdPerson.h"
#include "game/legacy/thirdperson/MyCharacterThirdPerson.h"
#include "game/legacy/thirdperson/ThirdPersonDemoDriver.h"
#include "tests/support/GameContentFixture.h"

namespace legacy::testing {
namespace {

using engine::Vector3;

/// The shipped third-person demo, run headless by its own scripted input.
class ThirdPersonDemoTest : public Rework::testing::GameContentFixture {};

TEST_F(ThirdPersonDemoTest, TheScriptedRunClimbsWallRunsDoubleJumpsAndLands) {
    auto load = GetEngine().Scenes().LoadSceneAsync("scenes/demo/thirdperson.scene.json");
    // Loading goes on while frames run, so it is polled for at most ten of them.
    for (int i = 0; i < 10 && !load->IsDone(); ++i) {
        StepFrames(1);
    }
    ASSERT_TRUE(load->IsDone());
    StepFrames(1);
    ASSERT_EQ(Logged().Errors(), "") << "the demo loads cleanly";
    MyCharacterThirdPerson& hero = *GetEngine().Scenes().FindAll<MyCharacterThirdPerson>().front();
    engine::Animator& animator = *hero.characterAnimation->GetGameObject().GetComponent<engine::Animator>();
    const engine::Rigidbody& body = *hero.GetGameObject().GetComponent<engine::Rigidbody>();

    float maxTilt = 0;
    float highest = 0;
    int doubleJumps = 0;
    bool onPlatform = false;
    for (int frame = 0; frame < 60 * 19; ++frame) {
        StepFrames(1);
        maxTilt = std::max(maxTilt, Vector3::Angle(hero.Up(), Vector3::Up()));
        highest = std::max(highest, body.Position().y);
        // This counts frames with the flag up, not jumps, so the expected 1 also says that the
        // flag is up for a single frame.
        doubleJumps += animator.GetBool("DoubleJump") ? 1 : 0;
        onPlatform = onPlatform || std::abs(hero.PlatformVelocity().x) > 0.5f;
    }
    EXPECT_EQ(Logged().Errors(), "");
    EXPECT_GT(body.Position().z, 80) << "it ran the whole course";
    EXPECT_GT(highest, 2.4f) << "it got onto the ledge";
    EXPECT_GT(maxTilt, 20) << "it ran up the wall";
    EXPECT_EQ(doubleJumps, 1);
    EXPECT_TRUE(onPlatform) << "it rode the moving platform";
}

}  // namespace
}  // namespace legacy::testing
