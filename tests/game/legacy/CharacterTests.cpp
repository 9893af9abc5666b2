/*
 * Drives a player and an enemy through start, knockdown, defeat and victory in a small generated
 * level, reading results from the animator, puppet, ragdoll, navigation agent, event counters and
 * haptic pulses. Most tests load both racers first and then release them by calling EnableInGame
 * themselves, because loaded characters stay held. Hits and finishes are either called directly,
 * to isolate one rule, or produced by moving bodies, to cover the physics path as well. Time moves
 * only when a test steps it, so checks placed between steps see exact moments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Errors.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/puppet/PuppetController.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "game/hazards/FruitBomb.h"
#include "game/legacy/characters/AnimationParameters.h"
#include "game/legacy/characters/DiscardingCharacter.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinnableCharacter.h"
#include "tests/game/legacy/LegacyFixture.h"

namespace legacy::testing {
namespace {

using engine::Vector3;

/// A listed race participant that runs a check when the gate starts it.
class ProbeStartable : public engine::Component, public IStartable {
public:
    // Must be set before the gate starts this object, because calling an empty std::function
    // throws.
    std::function<void()> onStart;
    void EnableInGame() override { onStart(); }
    void DisableInGame() override {}
};

class CharacterTest : public LegacyFixture {
protected:
    // Places the player at x = -2 and the enemy at x = 2, so they start clear of each other. The
    // extra text is pasted after the player's last field and must therefore begin with a comma.
    // Each call points both members at the newly loaded characters.
    void LoadRacers(const std::string& playerExtra = "") {
        LoadLevel(CharacterJson("player", "Player", -2, playerExtra) + ",\n" +
                  CharacterJson("enemy", "Enemy", 2));
        player = &Get<Player>("player");
        enemy = &Get<Enemy>("enemy");
    }
    // The ragdoll's rigidbody sits on the same object as the puppet controller, so the puppet
    // leads straight to it.
    static engine::Rigidbody& RagdollOf(Character& character) {
        return *character.Puppet()->GetComponent<engine::Rigidbody>();
    }
    engine::Animator& AnimatorOf(Character& character) {
        return *character.GetGameObject().GetComponentInChildren<engine::Animator>();
    }
    /// Another racer finishes, as the finish trigger reports it.
    void SomeoneElseFinishes() {
        auto& winner = CreateObject("Winner").AddComponent<Rework::WinnableCharacter>();
        // Raising the event directly skips physical contact with the trigger, so no body has to
        // travel to z = 30.
        Get<FinishTrigger>("finish").CharacterFinished.Raise(winner);
    }

    // Null until a test loads its characters, and stale once that scene is unloaded.
    Player* player = nullptr;
    Enemy* enemy = nullptr;
};

// The expected indices 2 and 1 are the _runIndex and _getUpIndex that CharacterJson writes into
// each character.
TEST_F(CharacterTest, StartsIdleWithItsOwnVariantsAndHeldUntilTheGateStartsIt) {
    LoadRacers();
    for (Character* character : {static_cast<Character*>(player), static_cast<Character*>(enemy)}) {
        engine::Animator& animator = AnimatorOf(*character);
        EXPECT_TRUE(animator.GetBool(AnimationParameters::IsIdle));
        EXPECT_EQ(animator.GetInteger(AnimationParameters::RunIndex), 2);
        EXPECT_EQ(animator.GetInteger(AnimationParameters::GetUpIndex), 1);
    }
    EXPECT_FALSE(player->IsMoving());
    EXPECT_TRUE(Get<engine::NavMeshAgent>("enemy").IsStopped());
    EXPECT_THROW(player->DisableInGame(), engine::NotImplementedError);
}

TEST_F(CharacterTest, GateStartsEveryCharacterBeforeTheListedParticipantsAndStarted) {
    // The type has to be registered before the level is loaded, since the scene text names it.
    GetEngine().Types().Register<ProbeStartable>("Test.ProbeStartable");
    CreateObject("Loader").AddComponent<LevelLoader>().SetEnabled(false);
    engine::AnalyticsSdk::Get().Initialize();
    // The level already has a gate of its own, so this one gets the id gate2 and is the one that
    // lists the probe as a participant.
    LoadLevel(CharacterJson("player", "Player", -2) + ",\n" + CharacterJson("enemy", "Enemy", 2) + R"(,
    {"id": "cannons", "components": [{"type": "Test.ProbeStartable"}]},
    {"id": "gate2", "components": [{"type": "StartGame", "fields": {"_startablesGameObjects": [{"ref": "cannons"}]}}]})");
    player = &Get<Player>("player");
    auto& agent = Get<engine::NavMeshAgent>("enemy");
    // An agent off the mesh ignores moves, so without this precondition a failure below could be
    // blamed on the start order.
    ASSERT_TRUE(agent.IsOnNavMesh());
    std::vector<std::string> order;
    // The probe samples both characters at the moment the gate calls it. Checking after StartLevel
    // returns would show that they run, but not that they ran first.
    Get<ProbeStartable>("cannons").onStart = [&] {
        order.push_back(std::string("listed; characters running: ") +
                        (player->IsMoving() && !agent.IsStopped() ? "yes" : "no"));
    };
    StartGame& gate = Get<StartGame>("gate2");
    gate.Started.Add([&] { order.push_back("Started"); });
    gate.StartLevel();
    EXPECT_EQ(order, (std::vector<std::string>{"listed; characters running: yes", "Started"}));
    EXPECT_FALSE(AnimatorOf(Get<Enemy>("enemy")).GetBool(AnimationParameters::IsIdle));
}

TEST_F(CharacterTest, EnemyHeadsForTheFinishShiftedByItsRangeAndIgnoresMovesOffTheMesh) {
    LoadRacers();
    auto& agent = Get<engine::NavMeshAgent>("enemy");
    EXPECT_NEAR(agent.Destination().x, 1, 0.05f);  // finish x 0 plus the range (1, 1)
    EXPECT_NEAR(agent.Destination().z, 30, 0.05f);
    // The distance is measured to the finish itself, not to the shifted destination. That gives
    // sqrt(4 + 1 + 900), about 30.08, while the shifted point (1, 1, 30) would give about 30.03,
    // which is outside the tolerance.
    EXPECT_NEAR(enemy->DistanceToFinish(), std::sqrt(2.0f * 2 + 1 + 30 * 30),
                0.01f);  // from (2, 0, 0) to (0, 1, 30)
    enemy->EnableInGame();
    EXPECT_FALSE(agent.IsStopped());
    StepSeconds(1);
    EXPECT_GT(enemy->GetTransform().Position().z, 2);

    agent.SetEnabled(false);
    AnimatorOf(*enemy).SetBool(AnimationParameters::IsIdle, true);
    enemy->OnCharacterFinished(*player);  // holds the character: MoveCharacter(false)
    EXPECT_TRUE(AnimatorOf(*enemy).GetBool(AnimationParameters::IsIdle)) << "a disabled agent ignores moves";
}

struct HitCase {
    const char* name;
    float secondHitAfter;  // seconds after the first hit; < 0: none
    // Whether the second hit must push the resting ragdoll above a speed of 4.
    bool secondHitThrows;
    // In the last case this is the second hit at 2.2 s plus the lying time of 1 s, so 3.2 s.
    float getsUpAt;  // seconds after the first hit
};

TEST_F(CharacterTest, HitLyingGetUpAndImmunityFollowTheirTimes) {
    // Lying time 1 s, immortality 2 s from the hit.
    const HitCase cases[] = {
        {"single hit", -1, false, 1.0f},
        {"second hit while immune changes nothing", 0.5f, false, 1.0f},
        {"hit after immunity restarts the lying time", 2.2f, true, 3.2f},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These keys repeat fields CharacterJson already writes with the same values, so the times
        // are 1 s and 2 s whichever copy is read. Change both places together.
        LoadRacers(R"(, "_delayTime": 1, "_immortalityTime": 2)");
        player->EnableInGame();
        auto& puppet = *player->Puppet();
        auto& ragdoll = RagdollOf(*player);
        // The source is 1 unit behind the player and 0.9 above its origin, level with the ragdoll,
        // so the throw points along +z.
        player->OnActiveObstacleCollision(player->GetTransform().Position() + Vector3(0, 0.9f, -1), 6);
        EXPECT_FALSE(player->IsMoving());
        EXPECT_EQ(puppet.State(), engine::PuppetState::Dead);
        EXPECT_TRUE(AnimatorOf(*player).GetBool(AnimationParameters::IsFall));
        EXPECT_GT(ragdoll.Velocity().z, 4) << "thrown away from the source";
        float elapsed = 0;
        if (c.secondHitAfter >= 0) {
            StepSeconds(c.secondHitAfter);
            elapsed = c.secondHitAfter;
            if (c.secondHitAfter > 1) {  // stood up meanwhile; lie down again
                EXPECT_EQ(puppet.State(), engine::PuppetState::Alive);
            }
            // Clears the speed left from the first throw, so anything above 4 after the next call
            // comes from the second hit alone.
            ragdoll.SetVelocity(Vector3::Zero());
            player->OnActiveObstacleCollision(ragdoll.Position() + Vector3(0, 0, -1), 6);
            EXPECT_EQ(ragdoll.Velocity().z > 4, c.secondHitThrows);
        }
        // Brackets the get-up moment from both sides. For a single hit the character must still
        // lie at 0.9 s and must be up at 1.05 s; for the last case the step is 3.2 - 2.2 - 0.1 =
        // 0.9 s.
        StepSeconds(c.getsUpAt - elapsed - 0.1f);
        EXPECT_TRUE(player->IsLying());
        StepSeconds(0.15f);
        EXPECT_FALSE(player->IsLying());
        EXPECT_EQ(puppet.State(), engine::PuppetState::Alive);
        EXPECT_FALSE(AnimatorOf(*player).GetBool(AnimationParameters::IsFall));
        EXPECT_FALSE(player->IsMoving()) << "runs again only at the get-up animation's end";
        // Calls the animation listener by hand in place of the event at the end of the get-up
        // clip, so the test does not depend on the clip's length.
        player->GetGameObject().GetComponentInChildren<AvatarAnimationsEventListener>()->GetUped();
        EXPECT_TRUE(player->IsMoving());
        EXPECT_FALSE(AnimatorOf(*player).GetTrigger(AnimationParameters::GetUp));
        // Each case loads the same ids again, and Get returns the first match, so the old level
        // has to be gone before the next one loads.
        GetEngine().Scenes().UnloadSceneAsync("level.scene.json");
        StepFrames(2);
    }
}

TEST_F(CharacterTest, AnotherFinisherDefeatsEveryCharacterAndLeavesALyingOneLimp) {
    LoadRacers();
    player->EnableInGame();
    enemy->EnableInGame();
    int losing = 0;
    player->Losing.Add([&] { ++losing; });
    // Knocks the enemy down before the finish is reported, so its get-up is still pending when the
    // defeat arrives.
    enemy->OnActiveObstacleCollision(enemy->GetTransform().Position() + Vector3(0, 0, -1), 3);
    SomeoneElseFinishes();
    EXPECT_EQ(losing, 1);
    // Two characters are defeated but only one pulse is expected.
    EXPECT_EQ(Pulses(engine::HapticKind::Failure), 1);
    for (Character* character : {static_cast<Character*>(player), static_cast<Character*>(enemy)}) {
        EXPECT_FALSE(character->IsMoving());
        EXPECT_TRUE(
            AnimatorOf(*character).GetCurrentAnimatorStateInfo(0).IsName(AnimationParameters::DefeatStart));
        EXPECT_FALSE(character->GetComponent<engine::Collider>()->Enabled());
    }
    // Two seconds is twice the lying time, so a get-up that was still scheduled would have
    // happened by now.
    StepSeconds(2);
    EXPECT_EQ(enemy->Puppet()->State(), engine::PuppetState::Dead) << "its get-up was cancelled";
    SomeoneElseFinishes();
    EXPECT_EQ(losing, 1) << "a defeated character no longer hears the finish";
}

TEST_F(CharacterTest, AFirstGenerationRaceEndsWhenTheEnemyWalksThroughTheFinish) {
    LoadRacers();
    int losing = 0;
    int wined = 0;
    player->Losing.Add([&] { ++losing; });
    player->Wined.Add([&] { ++wined; });
    enemy->EnableInGame();  // the player stays held at the start
    // The enemy covers about 30 units at speed 5, roughly 6 s, so the 10 s limit leaves room for a
    // slow start.
    for (int frame = 0; frame < 60 * 10 && !enemy->IsWin(); ++frame) {
        StepFrames(1);
    }
    ASSERT_TRUE(enemy->IsWin()) << "the enemy reached the finish within 10 s";
    // The trigger box begins at z = 29.5 and the capsule has a radius of 0.3, so contact starts a
    // little short of the finish's own position.
    EXPECT_GT(enemy->GetTransform().Position().z, 28);
    EXPECT_TRUE(
        AnimatorOf(*enemy).GetCurrentAnimatorStateInfo(0).IsName(AnimationParameters::VictoryAnimation));
    EXPECT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped());
    EXPECT_EQ(losing, 1);
    EXPECT_EQ(wined, 0);
    EXPECT_EQ(Pulses(engine::HapticKind::Failure), 1);
    EXPECT_TRUE(AnimatorOf(*player).GetCurrentAnimatorStateInfo(0).IsName(AnimationParameters::DefeatStart));
    SomeoneElseFinishes();
    EXPECT_TRUE(enemy->IsWin()) << "a later finisher does not defeat the winner";
    EXPECT_TRUE(
        AnimatorOf(*enemy).GetCurrentAnimatorStateInfo(0).IsName(AnimationParameters::VictoryAnimation));
    EXPECT_EQ(losing, 1);
}

TEST_F(CharacterTest, PlayerWinRaisesWinedBeforeTheSuccessPulseAndTheVictory) {
    LoadRacers();
    player->EnableInGame();
    std::vector<std::string> seen;
    // The handler records the pulse count and the animation while the event is being raised. Zero
    // pulses and no victory there, followed by one pulse and the victory after Win returns, prove
    // the order.
    player->Wined.Add([&] {
        seen.push_back(
            "Wined; success pulses " + std::to_string(Pulses(engine::HapticKind::Success)) +
            "; victory playing " +
            (AnimatorOf(*player).GetCurrentAnimatorStateInfo(0).IsName(AnimationParameters::VictoryAnimation)
                 ? "yes"
                 : "no"));
    });
    player->Win();
    EXPECT_EQ(seen, (std::vector<std::string>{"Wined; success pulses 0; victory playing no"}));
    EXPECT_EQ(Pulses(engine::HapticKind::Success), 1);
    EXPECT_TRUE(player->IsWin());
    EXPECT_FALSE(player->IsMoving());
    EXPECT_TRUE(
        AnimatorOf(*player).GetCurrentAnimatorStateInfo(0).IsName(AnimationParameters::VictoryAnimation));
    EXPECT_FALSE(player->GetComponent<engine::Collider>()->Enabled());
}

TEST_F(CharacterTest, FruitBombOnTheRunnerKnocksItOverWithOneLightPulse) {
    LoadRacers();
    player->EnableInGame();
    engine::GameObject& bomb = CreateObject("Bomb");
    // The bomb starts 1.5 behind the player. With radii of 0.25 and 0.3 the gap is 0.95, which a
    // speed of 12 closes in about 0.08 s, so the hit falls well within the first half second.
    bomb.GetTransform().SetPosition(player->GetTransform().Position() + Vector3(0, 0.3f, -1.5f));
    bomb.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
    auto& body = bomb.AddComponent<engine::Rigidbody>();
    bomb.AddComponent<FruitBomb>();
    body.SetVelocity({0, 0, 12});
    StepSeconds(0.5);
    EXPECT_EQ(Pulses(engine::HapticKind::LightImpact), 1);
    EXPECT_TRUE(player->IsLying());
    StepSeconds(0.5);  // the bomb rolls on against the lying runner
    EXPECT_EQ(Pulses(engine::HapticKind::LightImpact), 1) << "one pulse per hit";
}

TEST_F(CharacterTest, DiscardingElementThrowsFirstGenerationCharactersHarderTheFasterTheyMeet) {
    LoadRacers();
    engine::GameObject& sweeper = CreateObject("Sweeper");
    sweeper.GetTransform().SetPosition(enemy->GetTransform().Position() + Vector3(-2, 0.8f, 0));
    sweeper.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
    auto& body = sweeper.AddComponent<engine::Rigidbody>();
    // Without gravity the box keeps its height of 0.8 and meets the enemy instead of dropping to
    // the floor and dragging.
    body.SetUseGravity(false);
    auto& discarding = sweeper.AddComponent<DiscardingCharacter>();
    // The two samples show a least force of 5 for a slow meeting and a force equal to the speed
    // for a fast one.
    EXPECT_EQ(discarding.ForceFor(1), 5);
    EXPECT_EQ(discarding.ForceFor(9), 9);
    // The gap is 2 - 0.5 - 0.3 = 1.2, so at speed 8 the box arrives after about 0.15 s. The enemy
    // was never started and stands still until then.
    body.SetVelocity({8, 0, 0});
    StepSeconds(0.5);
    EXPECT_TRUE(enemy->IsLying());
    EXPECT_GT(RagdollOf(*enemy).Velocity().x, 0);
}

}  // namespace
}  // namespace legacy::testing
