/*
 * Tests the racer-puppet prefab as a whole in a running physics world: that its muscles, bodies
 * and joints are wired up, that the living racer holds its pose, and that a dead one falls without
 * sinking through the floor. The fixture lays the floor first and then spawns the racer on it.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/puppet/PuppetController.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

using engine::Vector3;

/// The racer with its puppet, from the game's content, standing on a ground-layer floor.
class RacerPuppetTests : public GameContentFixture {
protected:
    RacerPuppetTests() {
        engine::GameObject& floor = CreateObject("Floor");
        floor.SetLayer(3);  // "Ground", before the collider joins the world
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
        racer = &Spawn("prefabs/racer-puppet.prefab.json");
        // The controller sits somewhere below the racer's root. The result is null if there is
        // none, which the first test asserts against.
        puppet = racer->GetComponentInChildren<engine::PuppetController>();
    }

    // Largest distance, in metres, between a muscle's body and the place its target wants it; 0
    // when there are no muscles.
    float WorstPinError() const {
        float worst = 0;
        for (std::size_t i = 0; i < puppet->Muscles().size(); ++i) {
            worst = std::max(
                worst, Vector3::Distance(puppet->Muscles()[i].body->Position(), puppet->TargetPosition(i)));
        }
        return worst;
    }

    engine::GameObject* racer = nullptr;
    engine::PuppetController* puppet = nullptr;
};

TEST_F(RacerPuppetTests, PrefabCarriesElevenMusclesWithBuiltJoints) {
    EXPECT_EQ(Logged().Errors(), "");
    ASSERT_NE(puppet, nullptr);
    ASSERT_EQ(puppet->Muscles().size(), 11u);
    for (const engine::Muscle& muscle : puppet->Muscles()) {
        ASSERT_TRUE(muscle.body && muscle.target);
        EXPECT_LT(Vector3::Distance(muscle.body->Position(), muscle.target->Position()), 1e-4f)
            << muscle.body->Name();  // each body sits on its bone
        // A muscle may come without a joint; one that has a joint must have it built.
        if (muscle.joint) {
            EXPECT_TRUE(muscle.joint->IsBuilt()) << muscle.body->Name();
        }
    }
    auto* ragdoll = racer->GetComponent<CharacterRagdoll>();
    EXPECT_EQ(ragdoll->Rigidbodies().size(), 11u);
}

TEST_F(RacerPuppetTests, AliveRacerStandsInItsPoseAndDeadOneLiesOnTheGround) {
    StepSeconds(1);
    // After a second of simulation no body may be more than 3 cm off its target.
    EXPECT_LT(WorstPinError(), 0.03f);
    racer->GetComponentInChildren<CharacterPuppet>()->Dead();
    // Dead lets go of the puppet; the character's own physics is switched off as well before the
    // fall.
    racer->GetComponentInChildren<CharacterPhysics>()->Disable();
    StepSeconds(3);
    const auto& bodies = racer->GetComponent<CharacterRagdoll>()->Rigidbodies();
    EXPECT_LT(bodies.front()->Position().y, 0.4f);  // the hips came down
    for (engine::Rigidbody* body : bodies) {
        // The floor's top is at y = 0. The 5 cm below it leave room for slight overlap in the
        // solver, while a body that fell through would be far lower.
        EXPECT_GT(body->Position().y, -0.05f) << body->Name();
    }
}

}  // namespace
}  // namespace Rework::testing
