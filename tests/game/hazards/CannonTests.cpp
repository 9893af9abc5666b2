#include <gtest/gtest.h>

#include <set>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderService.h"
#include "game/frame/StartGame.h"
#include "game/hazards/Cannon.h"
#include "game/hazards/CannonActivator.h"
#include "game/hazards/FruitPrefabs.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinnableCharacter.h"
#include "tests/game/hazards/HazardFixture.h"

namespace hazards::testing {
namespace {

// Two cannons under one activator, facing +X and -X, and a third one that is inactive.
constexpr const char* CannonScene = R"({"objects": [
  {"id": "bombs", "components": [{"type": "FruitPrefabs", "fields": {"_initBomb": [
    {"asset": "prefabs/apple.prefab.json"}, {"asset": "prefabs/melon.prefab.json"}]}}]},
  {"id": "finish", "position": [0, 0, 50], "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [10, 4, 1]}},
    {"type": "FinishTrigger"}]},
  {"id": "gate", "components": [{"type": "StartGame", "fields": {"_startablesGameObjects": [{"ref": "group"}]}}]},
  {"id": "group", "components": [{"type": "CannonActivator"}], "children": [
    {"id": "left", "name": "Left", "position": [-10, 5, 0], "rotation": [0, 90, 0], "components": [
      {"type": "Cannon", "fields": {"_projectileSpawnPoint": {"ref": "left/Muzzle"}, "_maxFireTime": %MAX%,
        "_explosion": {"ref": "left/Muzzle"}, "_forceShot": {"_x": %LOW%, "_y": %HIGH%}}}],
     "children": [{"name": "Muzzle", "position": [0, 0, 1], "components": [
       {"type": "engine.ParticleSystem", "fields": {"_playOnAwake": false}}]}]},
    {"id": "right", "name": "Right", "position": [10, 5, 0], "rotation": [0, -90, 0], "components": [
      {"type": "Cannon", "fields": {"_projectileSpawnPoint": {"ref": "right"}, "_maxFireTime": %MAX%,
        "_forceShot": {"_x": %LOW%, "_y": %HIGH%}}}]},
    {"id": "spare", "active": false, "components": [
      {"type": "Cannon", "fields": {"_projectileSpawnPoint": {"ref": "spare"}, "_maxFireTime": 0}}]}
  ]}
]})";

std::string Replace(std::string text, const std::string& key, const std::string& value) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
        text.replace(at, key.size(), value);
    }
    return text;
}

class CannonTests : public HazardFixture {
protected:
    CannonTests() { engine::InstallRender(GetEngine()); }

    void LoadCannons(float maxFireTime, float low, float high) {
        std::string json = Replace(CannonScene, "%MAX%", std::to_string(maxFireTime));
        json = Replace(json, "%LOW%", std::to_string(low));
        LoadScene(Replace(json, "%HIGH%", std::to_string(high)));
        activator = &Find<CannonActivator>();
        for (const char* name : {"Left", "Right"}) {
            cannons.push_back(GetEngine().Scenes().FindAll<Cannon>().at(cannons.size()));
            EXPECT_EQ(cannons.back()->Name(), name);
        }
    }

    /// Raises the finish report the way the finish line does for a racer.
    void SomeoneFinishes() {
        auto& racer = CreateObject("Racer").AddComponent<Rework::WinnableCharacter>();
        Find<FinishTrigger>().CharacterFinished(racer);
    }

    CannonActivator* activator = nullptr;
    std::vector<Cannon*> cannons;
};

TEST_F(CannonTests, ActivatorGathersActiveCannonsAndNeverStartedOnesOnlyClearTheFlag) {
    LoadCannons(0.5f, 3, 6);
    EXPECT_EQ(activator->Cannons(), cannons);  // the inactive spare is left out
    activator->DisableInGame();
    StepSeconds(1);
    EXPECT_FALSE(cannons[0]->IsFire());
    EXPECT_TRUE(Bombs().empty());
    EXPECT_EQ(Logged().Errors(), "");
}

TEST_F(CannonTests, AFirstGenerationFinisherStopsThemToo) {
    LoadCannons(0.5f, 3, 6);
    activator->EnableInGame();
    ASSERT_TRUE(cannons[0]->IsFire());
    struct FirstGenerationRacer : ICharacter {
        void Win() override {}
    } racer;
    Find<FinishTrigger>().FirstGenerationFinished(racer);
    EXPECT_FALSE(cannons[0]->IsFire() || cannons[1]->IsFire());
}

TEST_F(CannonTests, FiresOnlyAfterTheStartAndStopsAtTheFirstFinish) {
    LoadCannons(0.5f, 3, 6);
    StepSeconds(2);
    EXPECT_TRUE(Bombs().empty());  // the race has not started

    // This test runs no level loader, so the start report fails after the participants started.
    EXPECT_THROW(Find<StartGame>().StartLevel(), engine::InvalidOperationError);
    EXPECT_TRUE(cannons[0]->IsFire() && cannons[1]->IsFire());
    StepSeconds(3);
    const std::size_t fired = Bombs().size();
    EXPECT_GE(fired, 6u);  // two cannons, a pause of at most 0.5 s each
    EXPECT_GT(Find<engine::ParticleSystem>().ParticleCount(), 0);  // the muzzle flash played

    SomeoneFinishes();
    EXPECT_FALSE(cannons[0]->IsFire() || cannons[1]->IsFire());
    StepSeconds(3);
    EXPECT_EQ(Bombs().size(), fired);  // no new shots; bombs in flight stay
    SomeoneFinishes();                 // a later finisher changes nothing
    EXPECT_EQ(Logged().Errors(), "");
}

TEST_F(CannonTests, ZeroMaxFireTimeFiresOncePerFrameAndRestartKeepsOneLoop) {
    LoadCannons(0, 3, 6);
    cannons[0]->StartFire();
    cannons[0]->StartFire();  // restarts: still one firing loop
    StepFrames(5);
    EXPECT_EQ(Bombs().size(), 5u);
    cannons[0]->StopFire();
    StepFrames(5);
    EXPECT_EQ(Bombs().size(), 5u);
}

TEST_F(CannonTests, BombsLeaveAlongTheMuzzleAtTheDrawnSpeedWhateverTheirMass) {
    LoadCannons(0, 4, 4);
    cannons[0]->StartFire();  // faces +X
    std::set<float> masses;
    std::size_t seen = 0;
    for (int frame = 0; frame < 12; ++frame) {
        StepFrames(1);  // the new bomb has its launch velocity but has not been stepped yet
        auto bombs = Bombs();
        ASSERT_EQ(bombs.size(), seen + 1);
        auto& body = *bombs.back()->GetComponent<engine::Rigidbody>();
        EXPECT_NEAR(body.Velocity().x, 4, 1e-4f);
        EXPECT_NEAR(body.Velocity().y, 0, 1e-4f);
        EXPECT_NEAR(body.Velocity().z, 0, 1e-4f);
        EXPECT_NEAR(body.Position().x, -10 + 1, 1e-4f);  // at the muzzle
        masses.insert(body.Mass());
        seen = bombs.size();
    }
    EXPECT_EQ(masses, (std::set<float>{1, 5}));  // both templates came up
}

// Spent bombs are parked, not destroyed, and fired again as new ones: from the muzzle at the drawn
// speed, with their full lifetime; the cannon makes only as many as fly at a time.
TEST_F(CannonTests, SpentBombsAreParkedAndFiredAgainAsNew) {
    WriteBombPrefab("prefabs/apple.prefab.json", "Apple", 1, 0.1f);
    WriteBombPrefab("prefabs/melon.prefab.json", "Melon", 5, 0.1f);
    LoadCannons(0, 4, 4);
    cannons[0]->StartFire();  // one shot a frame; each bomb lives 0.1 s
    std::set<FruitBomb*> alive;
    for (int frame = 0; frame < 60; ++frame) {
        StepFrames(1);
        FruitBomb* fired = Bombs().back();  // a parked bomb comes back last among its siblings
        auto& body = *fired->GetComponent<engine::Rigidbody>();
        EXPECT_NEAR(body.Velocity().x, 4, 1e-4f);
        EXPECT_NEAR(body.Position().x, -10 + 1, 1e-4f);
        alive.insert(fired);
    }
    // At most as many of each template as fly at a time (8 parked ahead, while 60 were fired).
    EXPECT_LE(GetEngine().Scenes().FindAll<FruitBomb>(true).size(), 16u);
    EXPECT_LE(alive.size(), 16u);
    EXPECT_LE(Bombs().size(), 8u);  // those fired in the last 0.1 s
    EXPECT_EQ(Logged().Errors(), "");
}

// Switched on, a cannon parks copies of each template ahead, as many as fly at a time at its
// average pace; they stay out of play (and out of the physics world) until the shots take them.
TEST_F(CannonTests, SwitchedOnItParksCopiesAheadAndFiresThoseFirst) {
    WriteBombPrefab("prefabs/apple.prefab.json", "Apple", 1, 4);
    WriteBombPrefab("prefabs/melon.prefab.json", "Melon", 5, 1.2f);
    LoadCannons(1, 4, 4);  // an average pause of 0.5 s: 8 apples and 3 melons fly at a time
    const auto everyBomb = [&] { return GetEngine().Scenes().FindAll<FruitBomb>(true); };
    StepFrames(1);  // the templates are published as the level starts, before the race does
    cannons[0]->StartFire();
    ASSERT_EQ(everyBomb().size(), 11u);
    EXPECT_TRUE(Bombs().empty());
    for (const FruitBomb* bomb : everyBomb()) {
        EXPECT_FALSE(bomb->GetComponent<engine::SphereCollider>()->InWorld());
    }
    StepSeconds(1);
    EXPECT_FALSE(Bombs().empty());
    EXPECT_EQ(everyBomb().size(), 11u) << "the shots took parked copies";
    cannons[0]->StopFire();
    cannons[0]->StartFire();
    EXPECT_EQ(everyBomb().size(), 11u) << "a cannon parks its copies once";
    EXPECT_EQ(Logged().Errors(), "");
}

TEST_F(CannonTests, SpeedsAreDrawnFromTheClosedRange) {
    LoadCannons(0, 2, 3);
    cannons[1]->StartFire();  // faces -X
    StepFrames(1);
    for (int frame = 0; frame < 20; ++frame) {
        const float speed = -Bombs().back()->GetComponent<engine::Rigidbody>()->Velocity().x;
        EXPECT_GE(speed, 2 - 1e-4f);
        EXPECT_LE(speed, 3 + 1e-4f);
        StepFrames(1);
    }
}

TEST_F(CannonTests, ACannonWithoutTemplatesReportsItInsteadOfFiring) {
    LoadScene(R"({"objects": [
  {"id": "lone", "components": [{"type": "Cannon", "fields": {"_projectileSpawnPoint": {"ref": "lone"}}}]}]})");
    Find<Cannon>().StartFire();
    StepFrames(3);
    EXPECT_TRUE(Bombs().empty());
    EXPECT_FALSE(Find<Cannon>().IsFire());
    EXPECT_TRUE(Logged().ContainsAny("no fruit bomb templates"));
}

TEST_F(CannonTests, TemplatesThatCannotFlyAreLeftOutWithAnError) {
    std::ofstream(dir.File("prefabs/stone.prefab.json"))
        << R"({"object": {"name": "Stone", "components": [{"type": "FruitBomb"}]}})";
    LoadScene(
        R"({"objects": [{"id": "bombs", "components": [{"type": "FruitPrefabs", "fields": {"_initBomb": [
    {"asset": "prefabs/stone.prefab.json"}, {"asset": "prefabs/apple.prefab.json"}]}}]}]})",
        false);
    StepFrames(1);
    ASSERT_EQ(FruitPrefabs::FruitBombs().size(), 1u);
    EXPECT_EQ(FruitPrefabs::FruitBombs()[0]->Name(), "Apple");
    EXPECT_TRUE(Logged().ContainsAny("'prefabs/stone.prefab.json' has no Rigidbody"));
}

TEST_F(CannonTests, ASpeedRangeWithAStrayMemberFailsTheSceneByName) {
    LoadScene(R"({"objects": [{"id": "lone", "components": [
  {"type": "Cannon", "fields": {"_forceShot": {"_x": 1, "_z": 2}}}]}]})",
              false);
    EXPECT_TRUE(Logged().ContainsAny("field '_forceShot': unknown member '_z'"));
    EXPECT_TRUE(GetEngine().Scenes().FindAll<Cannon>().empty());
}

TEST_F(CannonTests, AnActivatorWithoutAFinishLineSaysSo) {
    LoadScene(R"({"objects": [{"id": "group", "components": [{"type": "CannonActivator"}]}]})", false);
    EXPECT_TRUE(Logged().ContainsAny("no FinishTrigger in the scene"));
}

}  // namespace
}  // namespace hazards::testing
