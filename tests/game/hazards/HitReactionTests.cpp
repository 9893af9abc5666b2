/*
 * Runs the punch and push reactions of a fully wired character through simulated time, checking
 * body, mover, puppet and animator at each stage. Spawn writes a prefab, instantiates it, adds a
 * ragdoll built in code and initialises the reactions; only then can a test hit or touch the
 * character. After a punch, lying and immunity end by time, whereas getting up ends with an
 * animation event that most tests raise themselves. Handlers on the reactions' events count
 * punches and pushes in the Character record, which shows whether a hit was accepted or ignored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/EngineModules.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Errors.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameTypes.h"
#include "game/body/AnimatorParameters.h"
#include "game/body/CharacterAnimationEvents.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterEffects.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "game/hazards/PunchToEffect.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/hazards/PushToEffect.h"
#include "game/hazards/PushableCharacter.h"
#include "game/race/FallTrigger.h"
#include "game/race/WinnableCharacter.h"
#include "tests/engine/puppet/PuppetRig.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace Rework::testing {
namespace {

using engine::Vector3;

// These three numbers are positions in the "layers" list of the project.json written below,
// counted from 0: Ground is 3, Player 6 and Ragdoll 8. A change to that list has to be made here
// as well.
constexpr int GroundLayer = 3;
constexpr int PlayerLayer = 6;
constexpr int RagdollLayer = 8;

/// Stands in for the character's mover: records whether it is switched on.
class RecordingMover : public engine::Component, public IToggleable {
public:
    bool on = true;
    // Counts calls and not changes of state, so a second Disable on a mover that is already off
    // still shows.
    int disables = 0;
    void Enable() override { on = true; }
    void Disable() override {
        on = false;
        ++disables;
    }
    // Nothing to read from a prefab; the function is there so that the type can be registered and
    // named in one.
    static void Reflect(engine::TypeBuilder<RecordingMover>&) {}
};

/// A content folder with the game's animations and a small project: the main bodies do not
/// collide with the ragdolls.
struct ReactionContent {
    engine::testing::TempDir dir;
    ReactionContent() {
        // Links to the real animation folder instead of copying it. The other files of a test are
        // written beside the link, in the temporary folder. A failure to link throws and fails the
        // test.
        std::filesystem::create_symlink(std::filesystem::path(KNOCKABOUT_CONTENT_DIR) / "anim",
                                        dir.Path() / "anim");
        std::ofstream(dir.File("project.json")) << R"({
  "layers": ["Default", "TransparentFX", "IgnoreRaycast", "Ground", "Water", "UI", "Player", "Enemy", "Ragdoll"],
  "ignoreCollisions": [["Player", "Ragdoll"]], "gravity": [0, -9.81, 0], "fixedTimestep": 0.02})";
    }
    engine::EngineConfig Config() const {
        engine::EngineConfig config;
        // Equal to the fixedTimestep in project.json, so a frame corresponds to one physics step
        // and StepSeconds(0.2) to ten of them.
        config.frameTime = 0.02;
        config.contentDir = dir.Path().string();
        return config;
    }
};

/// One character as a composition root wires it, over a code-built ragdoll.
struct Character {
    // The pointers below refer to components that belong to the scene. This record owns none of
    // them and only saves the tests from looking them up.
    engine::GameObject* root = nullptr;
    engine::testing::PuppetRig rig;
    RecordingMover* mover = nullptr;
    CharacterPhysics* physics = nullptr;
    CharacterPuppet* puppet = nullptr;
    CharacterRagdoll* ragdoll = nullptr;
    CharacterAnimator* animator = nullptr;
    CharacterEffects* effects = nullptr;
    WinnableCharacter* winnable = nullptr;
    PunchableCharacter* punchable = nullptr;
    PushableCharacter* pushable = nullptr;
    int punches = 0;
    int pushes = 0;
    int falls = 0;

    engine::Rigidbody& Body() const { return *physics->Rigidbody(); }
    // Reads the animator's own parameter, so it tells what the animation was told and not what the
    // reaction believes.
    bool Falling() const {
        return animator->Events()->GetComponent<engine::Animator>()->GetBool(AnimatorParameters::IsFall);
    }
    bool Stunned() const {
        return animator->Events()->GetComponent<engine::Animator>()->GetBool(AnimatorParameters::IsStunned);
    }
};

class HitReactionTests : protected ReactionContent, public engine::testing::EngineFixture {
protected:
    HitReactionTests() : EngineFixture(Config()) {
        engine::InstallModules(GetEngine());
        // Types are registered before a prefab is loaded, since prefabs name their components by
        // these strings, the test's own mover among them.
        RegisterGameTypes(GetEngine().Types());
        GetEngine().Types().Register<RecordingMover>("Test.RecordingMover");
        engine::GameObject& floor = CreateObject("Floor");
        floor.SetLayer(GroundLayer);
        // The box is 1 m thick, so its top is at y = 0. It ends at 30 m from the centre in x and
        // z, an edge that the tests about falling depend on.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({60, 1, 60});
    }

    /// The character prefab: main body with the reactions, animated model, effects.
    void WritePrefab(const std::string& name, float pushForce, bool stun) {
        // The capsule is 1.8 m high around y = 0.9, which puts the root at the feet. Lying and
        // immunity take 1 s each and a push 0.3 s; the step lengths in the tests are chosen around
        // these times. All three effect slots share one particle system, so a test can watch a
        // single object for any effect.
        std::ofstream(dir.File(name + ".prefab.json"))
            << R"({"object": {"id": "racer", "name": "Racer", "layer": )" << PlayerLayer
            << R"(, "components": [
  {"type": "engine.CapsuleCollider", "fields": {"_radius": 0.4, "_height": 1.8, "_center": [0, 0.9, 0]}},
  {"type": "engine.Rigidbody", "fields": {"_mass": 60, "_constraints": ["FreezeRotation"]}},
  {"type": "Rework.CharacterPhysics", "fields": {"_rigidbody": {"ref": "racer"}}},
  {"type": "Test.RecordingMover"},
  {"type": "Rework.WinnableCharacter"},
  {"type": "Rework.PunchableCharacter", "fields": {"_timeToBackUp": 1, "_immortalityTime": 1}},
  {"type": "Rework.PushableCharacter", "fields": {"_pushForce": )"
            << pushForce << R"(, "_pushTime": 0.3, "_disableMovingOnPush": )" << (stun ? "true" : "false")
            << R"(}},
  {"type": "Rework.CharacterPuppet"}],
 "children": [
  {"id": "model", "name": "Model", "components": [
    {"type": "engine.Animator", "fields": {"_controller": {"asset": "anim/racer.controller.json"}}},
    {"type": "Rework.CharacterAnimationEvents"},
    {"type": "Rework.CharacterAnimator", "fields": {"_animator": {"ref": "model"}, "_animationEvents": {"ref": "model"}}},
    {"type": "Rework.CharacterEffects", "fields": {"_punchFx": {"ref": "fx"}, "_pushFx": {"ref": "fx"},
                                                   "_stepsFx": {"ref": "fx"}}}]},
  {"id": "fx", "name": "Fx", "components": [{"type": "engine.ParticleSystem"}]}]}})";
    }

    Character& Spawn(Vector3 position, float pushForce = 1, bool stun = false) {
        // Numbered by the characters spawned so far. None is removed during a test, so each gets
        // its own prefab file and a later one cannot be mistaken for an earlier one with other
        // settings.
        const std::string name = "racer" + std::to_string(_characters.size());
        WritePrefab(name, pushForce, stun);
        std::string error;
        auto prefab = GetEngine().Assets().LoadAs<engine::PrefabAsset>(name + ".prefab.json", &error);
        EXPECT_TRUE(prefab) << error;
        auto character = std::make_unique<Character>();
        Character& c = *character;
        c.root = &engine::Instantiate(prefab->Root());
        c.root->GetTransform().SetPosition(position);
        // The physics body is placed as well as the transform, so the two agree before the first
        // step.
        c.root->GetComponent<engine::Rigidbody>()->SetPosition(position);
        // The ragdoll is a set of separate scene objects at the same position, not children of the
        // root. Switching off the root alone therefore does not switch it off.
        c.rig = engine::testing::CreatePuppetRig(GetScene(), position, name, RagdollLayer);
        c.mover = c.root->GetComponent<RecordingMover>();
        c.physics = c.root->GetComponent<CharacterPhysics>();
        c.puppet = c.root->GetComponent<CharacterPuppet>();
        // The first body of the rig serves as the hips: the puppet and the ragdoll reaction are
        // both given it, and the tests read the throw from it. Only the ground layer is passed as
        // ground.
        c.puppet->Configure(*c.rig.puppet, c.rig.bodies.front()->GetTransform(), c.root->GetTransform(),
                            engine::LayerMask::Of(GroundLayer));
        c.ragdoll = &c.rig.ragdoll->AddComponent<CharacterRagdoll>();
        c.ragdoll->Configure(*c.rig.bodies.front());
        c.animator = c.root->GetComponentInChildren<CharacterAnimator>();
        c.effects = c.root->GetComponentInChildren<CharacterEffects>();
        c.winnable = c.root->GetComponent<WinnableCharacter>();
        c.punchable = c.root->GetComponent<PunchableCharacter>();
        c.pushable = c.root->GetComponent<PushableCharacter>();
        // What PlayerSetup and EnemySetup do, in their order.
        c.winnable->Init(*c.mover, *c.physics, *c.animator, *c.puppet);
        // Takes the winnable character initialised just above, since a race that has ended changes
        // how a punch finishes.
        c.punchable->Init(*c.mover, *c.puppet, *c.physics, *c.animator, *c.ragdoll, *c.winnable);
        c.pushable->Init(*c.mover, *c.puppet, *c.physics, *c.animator, *c.ragdoll);
        // The handlers keep a reference to the record. It lives on the heap, so its address stays
        // the same when the pointer is moved into the list below.
        c.punchable->Punched.Add([&c] { ++c.punches; });
        c.pushable->Pushed.Add([&c] { ++c.pushes; });
        _characters.push_back(std::move(character));
        return c;
    }

    // Raises the event directly, so a test chooses the moment at which getting up ends and need
    // not wait for the animation.
    static void GetUpEvent(Character& c) { c.animator->Events()->GetUped(); }

    /// A trigger volume under the course at height `y` that ends `c`'s race as WinLoseSetup does.
    void AddFallVolume(Character& c, float y) {
        // The box is 2 m high, so with y = -30 its top lies at -29. It is far wider than the
        // floor, to catch a body thrown well out.
        engine::GameObject& volume = CreateObject("FallVolume");
        volume.GetTransform().SetPosition({0, y, 0});
        auto& box = volume.AddComponent<engine::BoxCollider>();
        box.SetSize({400, 2, 400});
        box.SetTrigger(true);
        volume.AddComponent<FallTrigger>().CharacterFall.Add([&c](WinnableCharacter& character) {
            EXPECT_EQ(&character, c.winnable);
            ++c.falls;
            character.LoseWithRagdoll();
        });
    }

    /// The collision record `receiver` gets when it touches `other`'s main body.
    static void Touch(Character& receiver, engine::GameObject& other) {
        // Filled by hand with just the body and the object. Only the receiver is told, and no
        // physics step runs, so a test can decide which side reports first and how often.
        engine::Collision collision;
        collision.rigidbody = other.GetComponent<engine::Rigidbody>();
        collision.gameObject = &other;
        receiver.pushable->OnCollisionEnter(collision);
    }

private:
    // Holds pointers so that references returned by Spawn stay valid when the list grows.
    std::vector<std::unique_ptr<Character>> _characters;
};

TEST_F(HitReactionTests, PunchRunsFromReadyThroughLyingGettingUpAndImmuneBackToReady) {
    Character& c = Spawn({0, 0, 0});
    StepSeconds(0.2);
    // The source is behind the character in z, so the throw must go towards positive z.
    c.punchable->OnActiveObstacleCollision({0, 1, -2}, 6);  // from behind
    EXPECT_EQ(c.punches, 1);
    EXPECT_TRUE(c.punchable->Immortal());
    EXPECT_TRUE(c.punchable->ReactOnGetUp());
    // While the character lies, its main body neither moves by forces nor collides; the ragdoll
    // alone carries the throw.
    EXPECT_TRUE(c.Body().IsKinematic());
    EXPECT_FALSE(c.Body().DetectCollisions());
    EXPECT_FALSE(c.mover->on);
    EXPECT_TRUE(c.Falling());
    EXPECT_EQ(c.rig.puppet->State(), engine::PuppetState::Dead);
    EXPECT_GT(c.rig.bodies.front()->Velocity().z, 5.0f);  // thrown away from the hazard

    // 0.9 s and then 1.1 s after the hit, on either side of the 1 s lying time.
    StepSeconds(0.9);  // lying
    EXPECT_EQ(c.rig.puppet->State(), engine::PuppetState::Dead);
    StepSeconds(0.2);  // getting up, where the ragdoll lies
    EXPECT_EQ(c.rig.puppet->State(), engine::PuppetState::Alive);
    EXPECT_FALSE(c.Falling());
    // The ragdoll stays out of collisions until the get-up event.
    EXPECT_FALSE(c.rig.bodies.front()->DetectCollisions());
    // The root was moved to where the ragdoll came to lie, over 1 m from the start, and set down
    // on the floor at y = 0.
    EXPECT_GT(c.root->GetTransform().Position().z, 1.0f);
    EXPECT_NEAR(c.root->GetTransform().Position().y, 0, 0.01f);
    EXPECT_TRUE(c.Body().IsKinematic());

    // The event gives back the main body, the mover and the ragdoll's collisions, and starts the
    // immunity. That second counts from here and not from the hit: still on after 0.9 s, over
    // after 1.1 s.
    GetUpEvent(c);  // immune
    EXPECT_FALSE(c.punchable->ReactOnGetUp());
    EXPECT_TRUE(c.punchable->Immortal());
    EXPECT_FALSE(c.Body().IsKinematic());
    EXPECT_TRUE(c.Body().DetectCollisions());
    EXPECT_TRUE(c.mover->on);
    EXPECT_TRUE(c.rig.bodies.front()->DetectCollisions());
    StepSeconds(0.9);
    EXPECT_TRUE(c.punchable->Immortal());
    StepSeconds(0.2);  // ready
    EXPECT_FALSE(c.punchable->Immortal());
    // The same hit as at the start, to show that the character is ready again and not merely no
    // longer marked as immune.
    c.punchable->OnActiveObstacleCollision({0, 1, -2}, 6);
    EXPECT_EQ(c.punches, 2);
}

// A puppet that rests (nothing near) is handed back to its muscles by the hit: thrown, lying and
// getting up as an active one is, from the same hits.
TEST_F(HitReactionTests, AHitOnARestingPuppetReactsAsOnAnActiveOne) {
    const struct {
        const char* name;
        Vector3 source;  // from the character
        float force;
    } hits[] = {
        {"from behind", {0, 1, -2}, 6},
        {"from the side", {-2, 1, 0}, 4},
        {"hard, from the front", {0, 0.5f, 2}, 8},
    };
    float z = -20;
    for (const auto& hit : hits) {
        SCOPED_TRACE(hit.name);
        // The two stand 24 m apart, so neither disturbs the other, and each pair gets its own row
        // at z = -20, 0 or 20, all on the floor.
        Character& active = Spawn({-12, 0, z});
        Character& resting = Spawn({12, 0, z});
        resting.rig.puppet->SetRestsWhenClear(true);
        StepSeconds(0.6);
        // Checked before the hit: if the puppet had not come to rest, the comparison would be
        // between two active ones and would prove nothing.
        ASSERT_TRUE(resting.rig.puppet->IsResting());
        ASSERT_FALSE(active.rig.puppet->IsResting());
        for (Character* c : {&active, &resting}) {
            // The source is given relative to the character, so both are hit from the same side at
            // the same distance.
            c->punchable->OnActiveObstacleCollision(c->root->GetTransform().Position() + hit.source,
                                                    hit.force);
        }
        EXPECT_FALSE(resting.rig.puppet->IsResting());
        // Takes away the character's own starting x, so that positions from the two lanes can be
        // compared directly.
        const auto hips = [](const Character& c, float x) {
            return c.rig.bodies.front()->Position() - Vector3(x, 0, 0);
        };
        StepSeconds(0.1);  // thrown
        EXPECT_LT(
            Vector3::Distance(resting.rig.bodies.front()->Velocity(), active.rig.bodies.front()->Velocity()),
            0.3f);
        StepSeconds(0.5);  // lying
        EXPECT_LT(Vector3::Distance(hips(resting, 12), hips(active, -12)), 0.1f);
        // 1.2 s after the hit, past the 1 s of lying. No get-up event has come yet, so both are
        // still getting up.
        StepSeconds(0.6);  // got up where the ragdoll lay
        for (Character* c : {&active, &resting}) {
            EXPECT_EQ(c->punches, 1);
            EXPECT_FALSE(c->Falling());
            EXPECT_EQ(c->rig.puppet->State(), engine::PuppetState::Alive);
        }
        // 24 is the distance between the lanes, 12 - (-12).
        EXPECT_LT(
            Vector3::Distance(resting.physics->Position() - Vector3(24, 0, 0), active.physics->Position()),
            0.1f);
        z += 20;
    }
}

TEST_F(HitReactionTests, HitsWhileLyingGettingUpOrImmuneAreIgnored) {
    struct Phase {
        const char* name;
        double secondsAfterHit;
        bool getUpEvent;
        double secondsAfterGetUp;
    };
    // The times place the second hit in each phase: 0.5 s is within the lying second, 1.2 s is
    // past it with no event raised, and 0.8 s after the event is within the immune second.
    const Phase phases[] = {
        {"lying", 0.5, false, 0},
        {"getting up", 1.2, false, 0},
        {"immune", 1.2, true, 0.8},
    };
    for (const Phase& phase : phases) {
        Character& c = Spawn({0, 0, 0});
        c.punchable->OnActiveObstacleCollision({-2, 1, 0}, 4);
        StepSeconds(phase.secondsAfterHit);
        if (phase.getUpEvent) {
            GetUpEvent(c);
            StepSeconds(phase.secondsAfterGetUp);
        }
        // Taken right before the second hit and compared right after it with no step between, so
        // gravity cannot change it and exact equality holds. At force 30 a second throw would be
        // plain to see.
        const Vector3 velocity = c.rig.bodies.front()->Velocity();
        const int disables = c.mover->disables;
        c.punchable->OnActiveObstacleCollision({2, 1, 0}, 30);
        EXPECT_EQ(c.punches, 1) << phase.name;
        EXPECT_EQ(c.mover->disables, disables) << phase.name;
        EXPECT_EQ(c.rig.bodies.front()->Velocity(), velocity) << phase.name;  // no second throw
        // The next phase spawns at the same spot, so the character, its model and its ragdoll are
        // each switched off to be out of the way.
        c.root->SetActive(false);
        c.rig.model->SetActive(false);
        c.rig.ragdoll->SetActive(false);
    }
}

TEST_F(HitReactionTests, HitBeforeInitIsRefusedWithAReason) {
    auto& loose = CreateObject("Loose").AddComponent<PunchableCharacter>();
    // Init was never called. The hit throws and leaves the character without immunity.
    EXPECT_THROW(loose.OnActiveObstacleCollision({}, 1), engine::InvalidOperationError);
    EXPECT_FALSE(loose.Immortal());
}

TEST_F(HitReactionTests, GetUpEventWithoutAPunchChangesNothing) {
    Character& c = Spawn({0, 0, 0});
    // Switched off first, because an event wrongly treated as the end of a punch would switch the
    // mover on again.
    c.mover->Disable();
    GetUpEvent(c);
    EXPECT_FALSE(c.mover->on);
    EXPECT_FALSE(c.punchable->Immortal());
    EXPECT_FALSE(c.Body().IsKinematic());
}

TEST_F(HitReactionTests, CharacterWhoseRaceEndedWhileLyingStaysDownAndImmune) {
    Character& c = Spawn({0, 0, 0});
    c.punchable->OnActiveObstacleCollision({-2, 1, 0}, 4);
    StepSeconds(0.5);
    // Comes halfway through the lying second. The routine may not stand the character up when that
    // second is over.
    c.winnable->LoseWithAnimation();  // another character finished
    StepSeconds(0.7);
    // The event that would normally free the body and the mover comes after the lost race and must
    // not do so.
    GetUpEvent(c);
    EXPECT_FALSE(c.punchable->ReactOnGetUp());
    EXPECT_TRUE(c.Body().IsKinematic());
    EXPECT_FALSE(c.Body().DetectCollisions());
    EXPECT_FALSE(c.mover->on);
    // Much longer than the usual second of immunity, which here has no end.
    StepSeconds(5);
    EXPECT_TRUE(c.punchable->Immortal());
    c.punchable->OnActiveObstacleCollision({-2, 1, 0}, 4);
    EXPECT_EQ(c.punches, 1);
}

TEST_F(HitReactionTests, ReactionDestroyedWhileLyingLeavesTheRestAlone) {
    Character& c = Spawn({0, 0, 0});
    c.punchable->OnActiveObstacleCollision({-2, 1, 0}, 4);
    StepSeconds(0.5);
    // Destroyed 0.5 s into the lying time. The further second would have been enough to get up.
    engine::Destroy(*c.punchable);
    StepSeconds(1);
    EXPECT_EQ(c.rig.puppet->State(), engine::PuppetState::Dead);  // its routine ended with it
    GetUpEvent(c);                                                // no handler left behind
    EXPECT_FALSE(c.mover->on);
    EXPECT_TRUE(c.Body().IsKinematic());
}

TEST_F(HitReactionTests, RacerThrownOffTheCourseFallsLimpCarryingItsBodyIntoTheFallVolume) {
    // 1.5 m from the edge. The hit comes from x = 26, on the inner side, and throws the character
    // outwards.
    Character& c = Spawn({28.5f, 0, 0});  // the floor ends at x = 30
    AddFallVolume(c, -30);
    StepSeconds(0.2);
    c.punchable->OnActiveObstacleCollision({26, 1, 0}, 8);
    // The lying second is over, but with nothing underneath the character it stays limp and does
    // not get up.
    StepSeconds(1.5);  // past the lying time, over the void
    EXPECT_EQ(c.rig.puppet->State(), engine::PuppetState::Dead);
    EXPECT_TRUE(c.Falling());
    const Vector3 hips = c.rig.bodies.front()->Position();
    const Vector3 body = c.physics->Position();
    EXPECT_LT(hips.y, -1.0f);
    EXPECT_NEAR(body.x, hips.x, 0.5f);  // the main body goes where the ragdoll goes
    EXPECT_NEAR(body.y, hips.y, 0.5f);
    // Unlike on the floor, where the main body ignores collisions while lying.
    EXPECT_TRUE(c.Body().DetectCollisions());  // so the fall volume sees it
    EXPECT_FALSE(c.mover->on);

    // 4 s after the hit. Falling the 29 m to the volume takes about 2.4 s, the square root of 2 *
    // 29 / 9.81, so there is time for the throw as well.
    StepSeconds(2.5);
    EXPECT_EQ(c.falls, 1);
    EXPECT_EQ(c.rig.puppet->State(), engine::PuppetState::Dead);  // never upright in mid-air
    // The volume's handler calls LoseWithRagdoll, after which the main body is frozen and out of
    // collisions again while the puppet stays limp.
    EXPECT_TRUE(c.Body().IsKinematic());
    EXPECT_FALSE(c.Body().DetectCollisions());
    EXPECT_FALSE(c.mover->on);
}

TEST_F(HitReactionTests, RacerThrownOntoSomethingBelowTheCourseGetsUpWhereItLands) {
    struct Landing {
        const char* name;
        int layer;
        float top;
    };
    // One landing is ground but far down, the other is near but on the Default layer. Neither may
    // leave the character lying for good.
    const Landing landings[] = {
        {"ground beyond the search distance", GroundLayer, -15},
        {"a ledge that is not ground", 0, -3},
    };
    float z = 0;
    for (const Landing& landing : landings) {
        engine::GameObject& below = CreateObject(landing.name);
        below.SetLayer(landing.layer);
        // Centred half its thickness below `top`, so its surface is at that height. In x it runs
        // from 30 to 90 and so begins where the floor ends.
        below.GetTransform().SetPosition({60, landing.top - 0.5f, z});
        below.AddComponent<engine::BoxCollider>().SetSize({60, 1, 8});
        Character& c = Spawn({28.5f, 0, z});
        StepSeconds(0.2);
        c.punchable->OnActiveObstacleCollision({26, 1, z}, 8);
        // No get-up event is raised by hand here: within these 6 s the character has to get back
        // to its feet and its mover by itself.
        StepSeconds(6);  // thrown off, landed, lain there, got up and running
        EXPECT_EQ(c.rig.puppet->State(), engine::PuppetState::Alive) << landing.name;
        EXPECT_FALSE(c.Falling()) << landing.name;
        EXPECT_GT(c.physics->Position().x, 30.0f) << landing.name;
        EXPECT_NEAR(c.physics->Position().y, landing.top, 0.1f) << landing.name;
        EXPECT_FALSE(c.Body().IsKinematic()) << landing.name;
        EXPECT_TRUE(c.mover->on) << landing.name;
        // The platforms are 8 m deep, so rows 20 m apart do not overlap.
        z += 20;
    }
}

TEST_F(HitReactionTests, TouchingCharactersArePushedApartOnceEachByTheirOwnForce) {
    Character& a = Spawn({0, 0, 0}, 3);
    // Two radii of 0.4 m make 0.8 m. This contact comes from the physics step, so both sides may
    // report it, yet each character is pushed just once.
    Character& b = Spawn({0.8f, 0, 0}, 5);  // the capsules just touch
    StepFrames(2);
    EXPECT_EQ(a.pushes, 1);
    EXPECT_EQ(b.pushes, 1);
    // Each speed follows the character's own _pushForce: 3 towards negative x for `a`, 5 towards
    // positive x for `b`.
    EXPECT_NEAR(a.Body().Velocity().x, -3, 0.3f);
    EXPECT_NEAR(b.Body().Velocity().x, 5, 0.5f);
    EXPECT_NEAR(a.Body().Velocity().z, 0, 0.05f);
    EXPECT_NEAR(b.Body().Velocity().y, 0, 0.2f);
    EXPECT_TRUE(a.pushable->IsPushed());
    // With the two frames above this makes 0.34 s, past the push time of 0.3 s.
    StepSeconds(0.3);
    EXPECT_FALSE(a.pushable->IsPushed());
    EXPECT_FALSE(b.pushable->IsPushed());
}

TEST_F(HitReactionTests, PushGuardCoincidingPositionsAndBodiesWithoutReaction) {
    Character& a = Spawn({0, 0, 0}, 3);
    Character& b = Spawn({5, 0, 0}, 5);
    // A body with no push reaction: nothing.
    engine::GameObject& crate = CreateObject("Crate");
    crate.AddComponent<engine::BoxCollider>();
    crate.AddComponent<engine::Rigidbody>();
    Touch(a, crate);
    EXPECT_EQ(a.pushes, 0);
    EXPECT_FALSE(a.pushable->IsPushed());

    // Same horizontal position: both pushed, no velocity exchanged.
    b.Body().SetPosition({0, 0.5f, 0});
    // The positions differ only in height, so there is no horizontal direction to push in. The
    // push still counts on both sides, although only `a` was told of the contact.
    Touch(a, *b.root);
    EXPECT_EQ(a.pushes, 1);
    EXPECT_EQ(b.pushes, 1);
    EXPECT_EQ(a.Body().Velocity(), Vector3::Zero());
    EXPECT_EQ(b.Body().Velocity(), Vector3::Zero());

    // Within the push time the second contact (and the other side's report) changes nothing.
    b.Body().SetPosition({2, 0, 0});
    // No time has passed, so both are still within their push time. The bodies are now 2 m apart
    // and a push would have a direction, so the velocity of zero shows that it was refused.
    Touch(b, *a.root);
    Touch(a, *b.root);
    EXPECT_EQ(a.pushes, 1);
    EXPECT_EQ(b.pushes, 1);
    EXPECT_EQ(a.Body().Velocity(), Vector3::Zero());
}

TEST_F(HitReactionTests, StunningPushSwitchesTheMoverOffForThePushTime) {
    Character& stunned = Spawn({0, 0, 0}, 2, true);
    Character& plain = Spawn({3, 0, 0}, 2, false);
    // One report pushes both characters. Whether the mover goes off depends on the setting of each
    // one, not on that of the other.
    Touch(stunned, *plain.root);
    EXPECT_FALSE(stunned.mover->on);
    EXPECT_TRUE(stunned.Stunned());
    EXPECT_TRUE(plain.mover->on);
    EXPECT_FALSE(plain.Stunned());
    // 16 frames, one more than the push time of 0.3 s.
    StepSeconds(0.32);
    EXPECT_TRUE(stunned.mover->on);
    EXPECT_FALSE(stunned.Stunned());
}

TEST_F(HitReactionTests, EffectAdaptersFollowTheReactionsOnlyWhileEnabled) {
    Character& c = Spawn({0, 0, 0});
    Character& other = Spawn({3, 0, 0});
    auto* fx = c.root->GetTransform().Find("Fx")->GetGameObject().GetComponent<engine::ParticleSystem>();
    PunchToEffect punchToEffect(*c.punchable, *c.effects);
    PushToEffect pushToEffect(*c.pushable, *c.effects);
    // The adapters are made switched off from the events' point of view; Enable is called before
    // the hit so that the effect is seen to follow it.
    punchToEffect.Enable();
    pushToEffect.Enable();
    c.punchable->OnActiveObstacleCollision({-2, 1, 0}, 4);
    EXPECT_TRUE(fx->IsPlaying());
    // Stopped by hand, so that the next check shows only whether the touch started it again.
    fx->Stop();
    Touch(c, *other.root);
    EXPECT_FALSE(fx->IsPlaying());  // a push shows no effect
    punchToEffect.Disable();
    pushToEffect.Disable();
    // Past the lying second, then the event, then past the immune second. The character can be hit
    // again, so the second punch is counted and the silent effect is due to the disabled adapters
    // alone.
    StepSeconds(1.2);
    GetUpEvent(c);
    StepSeconds(1.2);
    c.punchable->OnActiveObstacleCollision({-2, 1, 0}, 4);
    EXPECT_EQ(c.punches, 2);
    EXPECT_FALSE(fx->IsPlaying());
}

}  // namespace
}  // namespace Rework::testing
