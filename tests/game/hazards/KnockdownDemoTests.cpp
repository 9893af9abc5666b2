/*
 * Runs a demo scene through the engine and judges it by the events its characters raise and where
 * they end up. The fixture constructor loads the scene, the lookup finds components by the name of
 * their topmost object, and the test counts events while it steps game time. Handlers are attached
 * before the timed part begins, since an event raised earlier would not be counted.
 */
#include <gtest/gtest.h>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/puppet/PuppetController.h"
#include "game/GameTypes.h"
#include "game/body/CharacterPhysics.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/hazards/PushableCharacter.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

/// The knockdown demo scene, run headless.
class KnockdownDemoTests : public GameContentFixture {
protected:
    KnockdownDemoTests() {
        auto load = GetEngine().Scenes().LoadSceneAsync("scenes/demo/knockdown.scene.json");
        // Stops after ten frames, so a load that never completes fails the expectation below
        // instead of hanging the run.
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        EXPECT_TRUE(load->IsDone());
    }

    // Climbs from each component to its root object before comparing names, so a component on a
    // nested child is found under its character's name. The first match wins, and no match throws.
    template <class T>
    T& On(const std::string& name) {
        for (T* component : GetEngine().Scenes().FindAll<T>()) {
            engine::GameObject* o = &component->GetGameObject();
            while (o->GetTransform().Parent() != nullptr) {
                o = &o->GetTransform().Parent()->GetGameObject();
            }
            if (o->Name() == name) {
                return *component;
            }
        }
        throw std::out_of_range(name);
    }
};

TEST_F(KnockdownDemoTests, RunnerIsKnockedOverGetsUpAndRunsOnWhileThePairIsPushedApart) {
    EXPECT_EQ(Logged().Errors(), "") << "the scene loads cleanly";
    auto& runner = On<PunchableCharacter>("Runner");
    auto& runnerBody = On<CharacterPhysics>("Runner");
    int punches = 0;
    runner.Punched.Add([&punches] { ++punches; });
    int pushes = 0;
    On<PushableCharacter>("North").Pushed.Add([&pushes] { ++pushes; });
    On<PushableCharacter>("South").Pushed.Add([&pushes] { ++pushes; });
    auto& puppet = On<engine::PuppetController>("Runner");

    // Leaves the loop on the very frame of the punch, so the puppet is checked before it has time
    // to get up. The limit is 360 frames, or 6 s.
    for (int frame = 0; frame < 60 * 6 && punches == 0; ++frame) {
        StepFrames(1);
    }
    ASSERT_EQ(punches, 1) << "the first bumper knocks the runner over";
    EXPECT_EQ(puppet.State(), engine::PuppetState::Dead);
    StepSeconds(8);
    EXPECT_GE(pushes, 2) << "the pair met and both were pushed";
    EXPECT_EQ(puppet.State(), engine::PuppetState::Alive);
    EXPECT_GT(runnerBody.Position().z, 12.0f) << "it got up and ran on past the first bumper";
}

}  // namespace
}  // namespace Rework::testing
