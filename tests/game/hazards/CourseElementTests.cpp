/*
 * Loads a small JSON scene around one course element, steps the engine, and checks what the
 * element did to bodies, materials or an animator. Fixtures build on HazardFixture: they load the
 * scene by component type name, add further bodies in code and look components up again with Find.
 * Hits are read from the DamageRecorder on a character, while objects that may vanish are watched
 * through engine::Ref. Modules and asset files have to be in place before LoadScene, because the
 * scene text refers to them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/AnimModule.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderService.h"
#include "game/hazards/ObstacleDamager.h"
#include "tests/game/hazards/HazardFixture.h"

namespace hazards::testing {
namespace {

// One row of the table. `fields` is pasted between the braces of the component's JSON, so it holds
// bare members such as "_force": 12.5 or nothing at all. An empty string leaves the component's
// defaults, which makes 100 and 0 the expected default forces.
struct ObstacleCase {
    const char* type;
    const char* fields;
    float expectedForce;
};

class ObstacleTests : public HazardFixture, public ::testing::WithParamInterface<ObstacleCase> {};

// A character dropped onto the edge of a static obstacle is knocked over once, from the obstacle's
// origin rather than the contact point; a plain box dropped on it is left alone.
TEST_P(ObstacleTests, KnockOverOncePerTouchFromTheObstaclesOrigin) {
    const ObstacleCase& c = GetParam();
    // The box is 4 x 1 x 4 around (0, 0, 3), so its top lies at y = 0.5 and it reaches from x = -2
    // to 2. A body dropped at x = 1.5 touches well away from the centre, which lets the source
    // check tell the origin from the contact point.
    LoadScene(std::string(R"({"objects": [{"id": "obstacle", "position": [0, 0, 3], "components": [
      {"type": "engine.BoxCollider", "fields": {"_size": [4, 1, 4]}},
      {"type": ")") +
              c.type + R"(", "fields": {)" + c.fields + "}}]}]}");
    engine::GameObject& character = CreateCharacter("Character", {1.5f, 1.5f, 3});
    // Has no DamageRecorder. Landing on the obstacle must not log an error either, which the last
    // check covers.
    CreateCharacter("Crate", {-1.5f, 1.5f, 3}, false);
    StepSeconds(1.5);
    const auto& hits = Hits(character).hits;
    // An assertion, because hits[0] below would read past the end of an empty list. The character
    // has time to settle on the obstacle within the 1.5 s, so a count of one also means that
    // lasting contact adds no hits.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].source, engine::Vector3(0, 0, 3));
    EXPECT_FLOAT_EQ(hits[0].force, c.expectedForce);
    EXPECT_EQ(Logged().Errors(), "");
}

// Two component types, each with its default and with a value from the scene.
INSTANTIATE_TEST_SUITE_P(Strengths, ObstacleTests,
                         ::testing::Values(ObstacleCase{"ObstacleDamager", "", 100},
                                           ObstacleCase{"ObstacleDamager", R"("_punchForce": 7)", 7},
                                           ObstacleCase{"AddForceObject", "", 0},
                                           ObstacleCase{"AddForceObject", R"("_force": 12.5)", 12.5f}));

// A moving obstacle (a kinematic body swept into a standing character) hits from where it is at
// that moment.
class MovingObstacleTests : public HazardFixture {};

TEST_F(MovingObstacleTests, HitsFromWhereItIsAtTheFirstTouch) {
    LoadScene(R"({"objects": [{"id": "sweeper", "position": [-3, 1, 0], "components": [
      {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody", "fields": {"_isKinematic": true}},
      {"type": "ObstacleDamager", "fields": {"_punchForce": 20}}]}]})");
    CreateFloor();
    engine::GameObject& character = CreateCharacter("Character", {0, 0.5f, 0});
    auto& sweeper = Find<ObstacleDamager>();
    auto& body = *sweeper.GetComponent<engine::Rigidbody>();
    engine::Vector3 sweeperAtHit;
    // Moves 0.05 m a frame from x = -3, so frame 40 would reach -1 and frame 100 would reach 2,
    // beyond the character. The loop ends at the first hit; if none comes, the size assertion
    // below fails.
    for (int frame = 1; frame <= 100 && Hits(character).hits.empty(); ++frame) {
        body.MovePosition({-3 + 0.05f * static_cast<float>(frame), 1, 0});
        StepFrames(1);
        // Read after the step, so it holds the place the sweeper had reached in the frame of the
        // hit.
        sweeperAtHit = sweeper.GetTransform().Position();
    }
    ASSERT_EQ(Hits(character).hits.size(), 1u);
    EXPECT_NEAR(Hits(character).hits[0].source.x, sweeperAtHit.x, 1e-4f);
    EXPECT_LT(sweeperAtHit.x, -0.9f);  // at the first touch, not at the character
    EXPECT_FLOAT_EQ(Hits(character).hits[0].force, 20);
}

class ObjectDestroyerTests : public HazardFixture {
protected:
    // The trigger reaches 1 m from its centre in each direction, so a body at the origin is inside
    // and one at x = 5 is outside.
    ObjectDestroyerTests() {
        LoadScene(R"({"objects": [{"id": "zone", "components": [
  {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [2, 2, 2]}},
  {"type": "ObjectDestroyer"}]}]})");
    }

    /// A floating body, with a FruitBomb when `bomb`.
    engine::GameObject& Floating(const std::string& name, engine::Vector3 position, bool bomb) {
        engine::GameObject& object = CreateObject(name);
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::SphereCollider>();
        // Without gravity the body stays where a test puts it and leaves the zone only when moved.
        object.AddComponent<engine::Rigidbody>().SetUseGravity(false);
        if (bomb) {
            object.AddComponent<FruitBomb>();
        }
        return object;
    }
};

TEST_F(ObjectDestroyerTests, RemovesBombsTwoSecondsAfterEntryAndLeavesCharactersAlone) {
    // Ref turns false once its object is destroyed, so the test can ask about the bomb after it is
    // gone; a plain reference would dangle.
    engine::Ref<engine::GameObject> bomb(&Floating("Bomb", {0, 0, 0}, true));
    engine::Ref<engine::GameObject> character(&Floating("Character", {0, 0, 0}, false));
    character->AddComponent<DamageRecorder>();
    // 1.9 s and then 2.1 s bracket the two-second delay. The character is watched until 5.1 s.
    StepSeconds(1.9);
    EXPECT_TRUE(bomb);
    StepSeconds(0.2);
    EXPECT_FALSE(bomb);
    StepSeconds(3);
    EXPECT_TRUE(character);
}

TEST_F(ObjectDestroyerTests, ABombThatEntersTwiceGoesAtTheEarlierTime) {
    engine::Ref<engine::GameObject> bomb(&Floating("Bomb", {0, 0, 0}, true));
    StepSeconds(0.5);
    // Leaving does not call off the removal that the first entry started. The bomb is back inside
    // at 1.0 s, still there at 1.9 s and gone by 2.1 s; a count restarted by the second entry
    // would last until 3.0 s.
    bomb->GetTransform().SetPosition({5, 0, 0});
    StepSeconds(0.5);
    bomb->GetTransform().SetPosition({0, 0, 0});  // enters again, 1 s after the first time
    StepSeconds(0.9);
    EXPECT_TRUE(bomb);
    StepSeconds(0.2);
    EXPECT_FALSE(bomb);
    EXPECT_EQ(Logged().Errors(), "");
}

class ConveyorTests : public HazardFixture {
protected:
    // The render module goes in before LoadBelt, whose scene names a renderer and a material.
    ConveyorTests() { engine::InstallRender(GetEngine()); }

    engine::MeshRenderer& LoadBelt(float x, float y) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the scene that refers to it is loaded.
        std::ofstream(dir.File("belt.asset.json"))
            << R"({"type": "engine.Material", "fields": {"_offset": [0.5, 0]}})";
        LoadScene(R"({"objects": [{"id": "belt", "components": [
  {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody", "fields": {"_isKinematic": true}},
  {"type": "engine.MeshRenderer", "fields": {"_material": {"asset": "belt.asset.json"}}},
  {"type": "Conveyor", "fields": {"_thisRb": {"ref": "belt"}, "_scrollOffsetX": )" +
                  std::to_string(x) + R"(, "_scrollOffsetY": )" + std::to_string(y) + "}}]}]}");
        return Find<engine::MeshRenderer>();
    }
};

TEST_F(ConveyorTests, ScrollsItsOwnMaterialByFrameTime) {
    engine::MeshRenderer& belt = LoadBelt(0.5f, -0.25f);
    // A copy of the value, so later scrolling does not change it.
    const engine::Vector2 before = belt.GetMaterial().TextureOffset();
    StepFrames(50);  // 1 s of 0.02 s frames
    const engine::Vector2 after = belt.GetMaterial().TextureOffset();
    // The offset goes from 0.5 to 1.0 in x and from 0 to -0.25 in y. The difference only holds if
    // the offset is not wrapped at 1, which would give -0.5 in x.
    EXPECT_NEAR(after.x - before.x, 0.5f, 1e-4f);
    EXPECT_NEAR(after.y - before.y, -0.25f, 1e-4f);
    EXPECT_EQ(belt.SharedMaterial()->TextureOffset(), engine::Vector2(0.5f, 0));  // other belts unchanged
    EXPECT_EQ(belt.DrawnMaterial(), &belt.GetMaterial());
}

TEST_F(ConveyorTests, StandsStillAtZeroSpeedAndCarriesNoBodies) {
    engine::MeshRenderer& belt = LoadBelt(0, 0);
    engine::GameObject& crate = CreateBox("Crate", {0, 1.1f, 0});
    StepSeconds(1);
    EXPECT_EQ(belt.GetMaterial().TextureOffset(), engine::Vector2(0.5f, 0));
    EXPECT_NEAR(crate.GetTransform().Position().x, 0, 1e-3f);
    EXPECT_NEAR(crate.GetTransform().Position().z, 0, 1e-3f);
}

TEST_F(ConveyorTests, ABeltWithoutARendererWarnsOnce) {
    LoadScene(R"({"objects": [{"id": "belt", "components": [{"type": "Conveyor"}]}]})");
    StepFrames(5);
    EXPECT_TRUE(Logged().Contains("no MeshRenderer on the belt", engine::LogLevel::Warning));
}

class HintZoneTests : public HazardFixture {
protected:
    // The trigger boxes span z = -1 to 1 (show) and z = 9 to 11 (hide). Both bodies start at z =
    // -10, outside either, and have no gravity, so they enter a zone only through Move.
    HintZoneTests() {
        engine::InstallAnimation(GetEngine());
        LoadScene(R"({"objects": [
  {"id": "hint", "components": [{"type": "engine.Animator"}]},
  {"id": "runner", "position": [0, 0, -10], "components": [
    {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody", "fields": {"_useGravity": false}}]},
  {"id": "other", "position": [5, 0, -10], "components": [
    {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody", "fields": {"_useGravity": false}}]},
  {"id": "show", "position": [0, 0, 0], "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [2, 2, 2]}},
    {"type": "Rework.Environment.HintAnimationActivator",
     "fields": {"_hintAnimator": {"ref": "hint"}, "_target": {"ref": "runner"}}}]},
  {"id": "hide", "position": [0, 0, 10], "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [2, 2, 2]}},
    {"type": "Rework.Environment.HintAnimationDeactivator",
     "fields": {"_hintAnimator": {"ref": "hint"}, "_target": {"ref": "runner"}}}]}
]})");
        // The hint states sit on the second layer, as on a display with a base pose.
        engine::AnimatorLayer base{"Base", 1, 0, {State("Idle")}, {}};
        engine::AnimatorLayer hint{"Hint", 1, 0, {State("Hidden"), State("Show"), State("Hide")}, {}};
        animator = &Find<engine::Animator>();
        // The scene gives the Animator no controller, so it is set here, after loading and before
        // the first step of a test.
        animator->SetController(std::make_shared<engine::AnimatorController>(
            std::vector<engine::AnimatorParameter>{}, std::vector<engine::AnimatorLayer>{base, hint}));
    }

    // The controller is built in code, so the hash is filled in along with the name.
    static engine::AnimatorState State(const char* name) {
        engine::AnimatorState state;
        state.name = name;
        state.hash = engine::AnimatorHash(name);
        return state;
    }

    // Finds the body by comparing its name with the scene id. An id that matches no body moves
    // nothing and reports nothing.
    void Move(const char* id, engine::Vector3 position) {
        for (auto* body : GetEngine().Scenes().FindAll<engine::Rigidbody>()) {
            if (body->Name() == id) {
                body->GetTransform().SetPosition(position);
            }
        }
        StepFrames(2);
    }

    // Layer 1 is "Hint"; the base layer has to stay in "Idle" throughout.
    bool Playing(const char* state) const { return animator->GetCurrentAnimatorStateInfo(1).IsName(state); }

    // Not owned: the component belongs to the loaded scene.
    engine::Animator* animator = nullptr;
};

TEST_F(HintZoneTests, OnlyTheTargetSwitchesTheHintAndLeavingChangesNothing) {
    // The wrong body visits both zones first, while the hint is still in its starting state, so a
    // reaction to it would show.
    Move("other", {0, 0, 0});
    Move("other", {0, 0, 10});
    EXPECT_TRUE(Playing("Hidden"));

    Move("runner", {0, 0, 10});  // the hide zone before any show zone still plays "Hide"
    EXPECT_TRUE(Playing("Hide"));
    Move("runner", {0, 0, 0});
    EXPECT_TRUE(Playing("Show"));
    Move("runner", {0, 0, -10});
    EXPECT_TRUE(Playing("Show"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // Leaves out the first letter to match both "Warning" and "warning".
    EXPECT_FALSE(Logged().ContainsAny("arning"));
}

}  // namespace
}  // namespace hazards::testing
