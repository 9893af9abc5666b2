#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/physics/Rigidbody.h"
#include "game/hazards/FruitPrefabs.h"
#include "tests/game/hazards/HazardFixture.h"

namespace hazards::testing {
namespace {

class FruitBombTests : public HazardFixture {
protected:
    /// A live copy of the apple template at `position`, rolling at `velocity`.
    engine::GameObject& Launch(engine::Vector3 position, engine::Vector3 velocity) {
        auto prefab = GetEngine().Assets().LoadAs<engine::PrefabAsset>("prefabs/apple.prefab.json");
        engine::GameObject& bomb =
            engine::Instantiate(prefab->Root(), position, engine::Quaternion::Identity());
        bomb.GetComponent<engine::Rigidbody>()->SetVelocity(velocity);
        return bomb;
    }
};

// The bomb is not used up by a hit: it hits every damagable body it touches, from its own position
// at that moment and with its strength; the floor and bodies without IDamagable are just bumped.
TEST_F(FruitBombTests, HitsEveryDamagableItTouchesAndIsNotUsedUp) {
    CreateFloor();
    engine::GameObject& first = CreateCharacter("First", {3, 0.5f, 0});
    engine::GameObject& second = CreateCharacter("Second", {-3, 0.5f, 0});
    engine::GameObject& crate = CreateCharacter("Crate", {0, 0.5f, 3}, false);
    first.GetComponent<engine::Rigidbody>()->SetKinematic(true);  // stands firm: the bomb stops at it
    engine::Ref<engine::GameObject> bomb(&Launch({0, 0.25f, 0}, {6, 0, 0}));
    engine::Vector3 bombAtHit;
    for (int frame = 0; frame < 100 && Hits(first).hits.empty(); ++frame) {
        StepFrames(1);
        bombAtHit = bomb->GetTransform().Position();
    }
    ASSERT_EQ(Hits(first).hits.size(), 1u);
    EXPECT_EQ(Hits(first).hits[0].source, bombAtHit);
    EXPECT_FLOAT_EQ(Hits(first).hits[0].force, 10);  // the default strength

    ASSERT_TRUE(bomb);
    bomb->GetComponent<engine::Rigidbody>()->SetVelocity({-8, 0, 0});
    StepSeconds(1.5);
    EXPECT_EQ(Hits(first).hits.size(), 1u);
    EXPECT_GE(Hits(second).hits.size(), 1u);  // every new touch counts; immunity is the character's

    bomb->GetTransform().SetPosition({0, 0.25f, 1.5f});
    bomb->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 6});
    StepSeconds(1);
    EXPECT_GT(crate.GetTransform().Position().z, 3.01f);  // bumped, nothing else
    EXPECT_EQ(Logged().Errors(), "");
}

TEST_F(FruitBombTests, DisappearsAfterItsLifetimeCountedFromItsFirstFrame) {
    WriteBombPrefab("prefabs/apple.prefab.json", "Apple", 1, 1.5f);
    CreateFloor();
    engine::Ref<engine::GameObject> bomb(&Launch({0, 0.25f, 0}, {}));
    StepSeconds(1.45);
    EXPECT_TRUE(bomb);
    StepSeconds(0.1);
    EXPECT_FALSE(bomb);
}

TEST_F(FruitBombTests, TemplatesNeverRun) {
    auto prefab = GetEngine().Assets().LoadAs<engine::PrefabAsset>("prefabs/apple.prefab.json");
    StepSeconds(1);
    EXPECT_TRUE(Bombs().empty());
    EXPECT_NE(prefab->Root().GetComponent<FruitBomb>(), nullptr);
}

}  // namespace
}  // namespace hazards::testing
