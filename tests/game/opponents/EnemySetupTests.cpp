/*
 * Checks how an EnemySetup connects one opponent's parts: the start gate switches on the mover,
 * the mover's Moving and NotMoving reports drive the animation and the footsteps, and punches,
 * pushes and the race outcome switch the mover off or back on. The fixture writes a scene as JSON
 * text, loads it, and hands out objects by id from the loaded scene, so a test has to load a
 * course before it uses the lookup helpers. Many tests raise events or call reactions directly and
 * then check the result before stepping another frame, which pins down that the handlers run at
 * once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/render/ParticleSystem.h"
#include "game/body/AnimatorParameters.h"
#include "game/body/CharacterAnimationEvents.h"
#include "game/body/CharacterAnimator.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/hazards/PushableCharacter.h"
#include "game/opponents/EnemySetup.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "game/player/GroundChecker.h"
#include "game/race/WinnableCharacter.h"
#include "tests/support/GameContentFixture.h"
#include "tests/support/SceneLookup.h"
#include "tests/support/TempDir.h"

namespace Rework::testing {
namespace {

using engine::Vector3;

/// A scratch content folder that sees the game's project settings, models and animations.
/// The finish box of the course: centre (0, 0, 15), 6 m wide and 2 m deep.
constexpr Vector3 BoxCentre{0, 0, 15};
// Half of the finish box's `_size` of [6, 1, 2] in LoadCourse; the centre and these two must
// change together with that scene text.
constexpr float BoxHalfX = 3;
constexpr float BoxHalfZ = 1;

/// A headless engine with every module over a 10 x 40 m navigation course along +z with a start
/// gate, the finish box and opponents "enemy0" (x = 2) and "enemy1" (x = -2) at z = -10, each a
/// whole opponent tree wired by its EnemySetup.
class EnemySetupTests : public GameContentFixture {
protected:
    // Scratch content lets each test write its own scene file while prefabs such as the racer
    // model still resolve.
    EnemySetupTests() : GameContentFixture(ContentFolder::ScratchBesideShipped) {
        // The start report needs the live loader; a switched-off one never loads anything.
        CreateObject("Loader").AddComponent<LevelLoader>().SetEnabled(false);
        engine::AnalyticsSdk::Get().Initialize();
    }

    /// `setupFields` replaces the root's reference list (for scenes with unset references).
    static std::string Opponent(const std::string& id, float x, const std::string& setupFields = "") {
        // Both helpers build JSON references: for id "enemy0", `self` is {"ref": "enemy0"} and
        // ref("Model") is {"ref": "enemy0Model"}. A suffix with a slash, as in
        // ref("/PuppetPivot"), addresses a child by its path because that child has no id of its
        // own.
        const std::string self = R"({"ref": ")" + id + R"("})";
        const auto ref = [&id](const std::string& suffix) { return R"({"ref": ")" + id + suffix + R"("})"; };
        // The full wiring sets twelve references. A non-empty `setupFields` replaces all of them
        // instead of being merged, so a caller has to spell out each one it wants to keep.
        const std::string wiring =
            setupFields.empty()
                ? R"("_startGame": {"ref": "start"}, "_finishBox": {"ref": "finishBox"},
      "_characterAnimator": )" +
                      ref("Model") + R"(, "_characterPuppet": )" + self + R"(, "_characterRagdoll": )" +
                      ref("Ragdoll") + R"(, "_characterPhysics": )" + self + R"(, "_characterEffects": )" +
                      self + R"(, "_groundChecker": )" + self + R"(, "_navMeshAgentMover": )" + self +
                      R"(, "_punchableCharacter": )" + self + R"(, "_winnableCharacter": )" + self +
                      R"(, "_pushableCharacter": )" + self
                : setupFields;
        // The text starts with a comma because it is appended behind the finish box in the object
        // list. It adds two top-level objects, the opponent and its ragdoll, both at the given x.
        // Agent and mover begin disabled, so that a later enabled mover proves the start signal
        // arrived. The times set here, 1 s to get back up, 1 s of immunity and 0.3 s of push, are
        // what the waits of 1.2 s and 0.4 s in the tests are measured against.
        return R"(,
  {"id": ")" + id +
               R"(", "layer": "Enemy", "position": [)" + std::to_string(x) + R"(, 0.05, -10], "components": [
    {"type": "engine.NavMeshAgent", "enabled": false, "fields": {"_speed": 6}},
    {"type": "engine.Rigidbody", "fields": {"_isKinematic": true, "_useGravity": false}},
    {"type": "engine.CapsuleCollider", "fields": {"_center": [0, 1, 0]}},
    {"type": "Rework.CharacterPhysics", "fields": {"_rigidbody": )" +
               self + R"(}},
    {"type": "Rework.NavMeshAgentGearBox", "fields": {"_navMeshAgent": )" +
               self + R"(}},
    {"type": "Rework.NavMeshAgentMover", "enabled": false, "fields": {"_navMeshAgent": )" +
               self + R"(}},
    {"type": "engine.PuppetController"},
    {"type": "Rework.CharacterPuppet", "fields": {"_puppetController": )" +
               self + R"(, "_puppetPivot": )" + ref("/PuppetPivot") + R"(, "_physicBodyPivot": )" + self +
               R"(, "_groundLayer": ["Ground"]}},
    {"type": "Rework.WinnableCharacter"},
    {"type": "Rework.PunchableCharacter", "fields": {"_timeToBackUp": 1, "_immortalityTime": 1}},
    {"type": "Rework.PushableCharacter", "fields": {"_pushTime": 0.3, "_disableMovingOnPush": true}},
    {"type": "Rework.GroundChecker", "fields": {"_characterPivot": )" +
               self + R"(, "_groundMask": ["Ground"]}},
    {"type": "Rework.CharacterEffects", "fields": {"_punchFx": )" +
               ref("Punch") + R"(, "_pushFx": )" + ref("Punch") + R"(, "_stepsFx": )" + ref("Steps") + R"(}},
    {"type": "Rework.EnemySetup", "fields": {)" +
               wiring + R"(}}],
   "children": [
    {"name": "PuppetPivot", "position": [0, 1, 0]},
    {"prefab": "prefabs/racer.prefab.json", "id": ")" +
               id + R"(Model"},
    {"id": ")" +
               id +
               R"(Steps", "name": "Steps", "components": [{"type": "engine.ParticleSystem", "fields": {"_playOnAwake": false}}]},
    {"id": ")" +
               id +
               R"(Punch", "name": "Punch", "components": [{"type": "engine.ParticleSystem", "fields": {"_playOnAwake": false}}]}]},
  {"id": ")" + id +
               R"(Ragdoll", "layer": "Ragdoll", "position": [)" + std::to_string(x) +
               R"(, 1, -10], "components": [
    {"type": "engine.BoxCollider", "fields": {"_size": [0.3, 0.3, 0.3]}},
    {"type": "engine.Rigidbody", "fields": {"_isKinematic": true}},
    {"type": "Rework.CharacterRagdoll", "fields": {"_ragdollRoot": )" +
               ref("Ragdoll") + "}}]}";
    }

    // Writes the scene, steps until it is loaded and remembers it for the lookup helpers. With
    // `expectClean` false, logged errors are tolerated, but a failed or unfinished load still
    // throws.
    void LoadCourse(const std::string& opponents, bool expectClean = true) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the load opens the file.
        std::ofstream(scratch.File("course.scene.json")) << R"({"objects": [
  {"id": "floor", "layer": "Ground", "position": [0, -0.5, 0], "scale": [10, 1, 40], "components": [{"type": "engine.BoxCollider"}]},
  {"id": "navigation", "components": [{"type": "engine.NavMeshSettings"}]},
  {"id": "start", "components": [{"type": "StartGame"}]},
  {"id": "finishBox", "position": [0, 0, 15], "components": [
    {"type": "Rework.FinishBox", "fields": {"_size": [6, 1, 2]}}]})"
                                                         << opponents << "]}";
        auto load = GetEngine().Scenes().LoadSceneAsync("course.scene.json");
        // Loading advances with the frames, so it gets up to ten of them; a load still not done by
        // then is treated as a failure below.
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        // Thrown, not asserted: the tests must not go on without their course.
        if (!load->IsDone() || load->Failed() || (expectClean && !Logged().Errors().empty())) {
            throw std::runtime_error("the course did not load cleanly: " + load->Error());
        }
        // Set only after a successful load. The pointer does not own the scene, and every lookup
        // below dereferences it without a check.
        _scene = GetEngine().Scenes().GetSceneByPath("course.scene.json");
    }
    void LoadTwoOpponents() { LoadCourse(Opponent("enemy0", 2) + Opponent("enemy1", -2)); }

    // Accepts an object's id, such as "enemy0Ragdoll", or a path from an id to a named child, such
    // as "enemy0/Steps".
    engine::GameObject& Object(const std::string& id) { return engine::testing::ObjectIn(*_scene, id); }
    template <class T>
    T& On(const std::string& id) {
        return engine::testing::ComponentIn<T>(*_scene, id);
    }
    NavMeshAgentMover& Mover(const std::string& id) { return On<NavMeshAgentMover>(id); }
    EnemySetup& Setup(const std::string& id) { return On<EnemySetup>(id); }
    StartGame& Start() { return On<StartGame>("start"); }
    // Returns a copy, so a position stored before some frames are stepped can be compared with the
    // later one.
    Vector3 Position(const std::string& id) { return Object(id).GetTransform().Position(); }
    // The animator sits on the model below the opponent's root, hence the search through the
    // children.
    bool Idle(const std::string& id) {
        return Object(id).GetComponentInChildren<engine::Animator>()->GetBool(AnimatorParameters::IsIdle);
    }
    /// The footstep stream is out: playing and emitting.
    bool Steps(const std::string& id) {
        // Both conditions count: a system that is still playing with its emission switched off
        // gives no new steps.
        const auto& steps = On<engine::ParticleSystem>(id + "/Steps");
        return steps.IsPlaying() && steps.EmissionEnabled();
    }
    // Tests against the ellipse that fits inside the box, not the box itself. Each offset is
    // scaled by its half size: the edge point (3, 0, 15) gives 1 + 0 and passes, while the corner
    // (3, 0, 16) gives 1 + 1 and fails. The extra 0.0001 absorbs rounding on the rim, whereas the
    // height has to match exactly.
    static bool InFinishBox(Vector3 point) {
        const float dx = (point.x - BoxCentre.x) / BoxHalfX;
        const float dz = (point.z - BoxCentre.z) / BoxHalfZ;
        return dx * dx + dz * dz <= 1.0001f && point.y == BoxCentre.y;
    }
    // Leaves out the height, so a body slightly above its destination is not counted as being away
    // from it.
    static float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

private:
    engine::Scene* _scene = nullptr;
};

// Follows one whole run: standing before the signal, the switch to running inside StartLevel, and
// the return to idle on arrival.
TEST_F(EnemySetupTests, WaitsForTheStartThenRunsToItsOwnPointOfTheFinishBoxAndStandsThere) {
    LoadTwoOpponents();
    EXPECT_EQ(Setup("enemy0").Toggleables().Count(), 5u);
    const Vector3 waiting = Position("enemy0");
    // Gives an opponent that would start by itself twenty frames to show it, before the gate is
    // used.
    StepFrames(20);
    EXPECT_FALSE(Mover("enemy0").Enabled()) << "enabling the opponent does not start its mover";
    EXPECT_FALSE(On<engine::NavMeshAgent>("enemy0").HasPath());
    EXPECT_EQ(Position("enemy0"), waiting);
    EXPECT_FALSE(Steps("enemy0"));

    // No frame is stepped between this call and the checks below, so mover, destination, animation
    // and steps all have to change within the call.
    Start().StartLevel();
    for (const char* id : {"enemy0", "enemy1"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Mover(id).Enabled());
        EXPECT_TRUE(InFinishBox(Mover(id).Destination()))
            << Mover(id).Destination().x << ", " << Mover(id).Destination().z;
        EXPECT_FALSE(Idle(id)) << "the mover's first Moving plays the run";
        EXPECT_TRUE(Steps(id));
    }
    EXPECT_NE(Mover("enemy0").Destination(), Mover("enemy1").Destination()) << "each draws its own point";

    StepFrames(30);
    EXPECT_GT(Position("enemy0").z, waiting.z + 1) << "running";
    EXPECT_TRUE(Steps("enemy0"));
    // The way from z = -10 to the box at z = 15 takes a little over 4 s at full speed, which
    // leaves the rest for starting, braking and avoidance.
    StepSeconds(8);  // about 25 m at 6 m/s: arrived
    for (const char* id : {"enemy0", "enemy1"}) {
        SCOPED_TRACE(id);
        // Within a metre: the agents' avoidance keeps two neighbouring opponents apart.
        EXPECT_LT(FlatDistance(Position(id), Mover(id).Destination()), 1.0f);
        EXPECT_TRUE(Idle(id)) << "NotMoving plays the idle";
        EXPECT_FALSE(Steps(id)) << "NotMoving stops the steps";
    }
}

// A disabled setup misses the signal for good: switching it on later does not replay the start, so
// a second StartLevel is needed to set the mover going.
TEST_F(EnemySetupTests, AnOpponentDisabledBeforeTheStartStaysAndRunsOnceEnabledForTheNextStart) {
    LoadTwoOpponents();
    Setup("enemy0").SetEnabled(false);
    const Vector3 waiting = Position("enemy0");
    Start().StartLevel();
    StepFrames(30);
    EXPECT_FALSE(Mover("enemy0").Enabled());
    EXPECT_EQ(Position("enemy0"), waiting);
    EXPECT_TRUE(Mover("enemy1").Enabled()) << "the other opponent runs";

    Setup("enemy0").SetEnabled(true);  // the same adapters again
    Start().StartLevel();
    EXPECT_TRUE(Mover("enemy0").Enabled());
    EXPECT_TRUE(InFinishBox(Mover("enemy0").Destination()));
    StepFrames(30);
    EXPECT_GT(Position("enemy0").z, waiting.z + 1);
}

// Compares handler counts per event with the setup on and off. The difference isolates the
// handlers its adapters add from those that other components keep on the same events.
TEST_F(EnemySetupTests, SwitchingOffRemovesExactlyTheAdaptersHandlersEveryTime) {
    LoadTwoOpponents();
    // The order of this list has to match `added` below, since the two are compared index by
    // index.
    const auto counts = [this] {
        const auto& ground = On<GroundChecker>("enemy0");
        return std::vector<std::size_t>{Mover("enemy0").Moving.Count(),
                                        Mover("enemy0").NotMoving.Count(),
                                        ground.LeftGround.Count(),
                                        ground.StandOnGround.Count(),
                                        Start().Started.Count(),
                                        On<PunchableCharacter>("enemy0").Punched.Count(),
                                        On<PushableCharacter>("enemy0").Pushed.Count()};
    };
    const std::vector<std::size_t> on = counts();
    Setup("enemy0").SetEnabled(false);
    const std::vector<std::size_t> off = counts();
    // Moving, NotMoving: animation and steps; ground: steps; Started; punch effect; push effect.
    const std::vector<std::size_t> added{2, 2, 1, 1, 1, 1, 1};
    // The counts are unsigned, so if switching off left more handlers than before, the difference
    // would wrap to a huge number and still fail the comparison.
    for (std::size_t i = 0; i < on.size(); ++i) {
        EXPECT_EQ(on[i] - off[i], added[i]) << "event " << i;
    }
    // Repetition exposes a leak: one handler left behind per cycle would leave its count three
    // above `off`.
    for (int cycle = 0; cycle < 3; ++cycle) {
        Setup("enemy0").SetEnabled(true);
        Setup("enemy0").SetEnabled(false);
    }
    EXPECT_EQ(counts(), off);
    Setup("enemy0").SetEnabled(true);
    EXPECT_EQ(counts(), on);

    // Switched off, the mover's reports reach neither the animation nor the steps.
    Start().StartLevel();
    // The order matters. The start has set run and steps; with the adapters then removed, the
    // NotMoving raised by disabling the mover goes unheard, so both stay as they were.
    Setup("enemy0").SetEnabled(false);
    Mover("enemy0").Disable();
    EXPECT_FALSE(Idle("enemy0"));
    EXPECT_TRUE(Steps("enemy0"));
}

// Counts writes of the idle parameter rather than reading only its value, because a repeated write
// of the same value would otherwise go unnoticed.
TEST_F(EnemySetupTests, TheAnimationIsWrittenOnlyWhenTheMoverChangesAndFollowsOtherWriters) {
    LoadTwoOpponents();
    auto& animator = *Object("enemy0").GetComponentInChildren<engine::Animator>();
    int idleWrites = 0;
    // Adds 1 when the written parameter is the idle one and 0 for any other.
    animator.ParameterWritten.Add([&](int hash) { idleWrites += hash == AnimatorParameters::IsIdle; });
    Start().StartLevel();
    StepFrames(10);  // the agent's first frames stand while its path is found
    ASSERT_FALSE(Idle("enemy0")) << "running";
    // Drops the writes from the start-up, so that the following counts begin with a steadily
    // running opponent.
    idleWrites = 0;
    StepFrames(10);  // Moving every frame
    EXPECT_EQ(idleWrites, 0);
    EXPECT_FALSE(Idle("enemy0"));

    // Another writer (getting up) plays the idle while the mover still runs: the next Moving
    // plays the run again.
    Object("enemy0").GetComponentInChildren<CharacterAnimator>()->PlayGetUp();
    ASSERT_TRUE(Idle("enemy0"));
    StepFrames(1);
    EXPECT_FALSE(Idle("enemy0"));
    // One write by PlayGetUp to true and one by the next Moving back to false. The adapter
    // therefore has to look at the animator's present value, as remembering its own last write
    // would miss the change.
    EXPECT_EQ(idleWrites, 2);

    // The third write, made within the call. The second Disable finds the idle already playing and
    // adds none, so the total stays at 3.
    Mover("enemy0").Disable();  // NotMoving
    EXPECT_TRUE(Idle("enemy0"));
    Mover("enemy0").Disable();
    EXPECT_EQ(idleWrites, 3) << "standing again writes nothing";
}

// Separates the two conditions for footsteps: being on the ground and receiving Moving. Landing
// only lifts the block, and the next Moving starts the stream again.
TEST_F(EnemySetupTests, FootstepsStopInTheAirAndRestartWithTheFirstMovingAfterLanding) {
    LoadTwoOpponents();
    auto& ground = On<GroundChecker>("enemy0");
    Start().StartLevel();
    StepFrames(5);
    ASSERT_TRUE(Steps("enemy0"));

    // The ground events are raised by hand while the opponent keeps running on the floor, so
    // Moving goes on arriving during the supposed time in the air.
    ground.LeftGround.Raise();
    EXPECT_FALSE(Steps("enemy0"));
    StepFrames(5);  // Moving every frame
    EXPECT_FALSE(Steps("enemy0")) << "in the air Moving does not restart the steps";
    // Removing and adding the handlers must not reset the flag, or the next Moving would start the
    // steps in mid-air.
    Setup("enemy0").SetEnabled(false);
    Setup("enemy0").SetEnabled(true);
    StepFrames(2);
    EXPECT_FALSE(Steps("enemy0")) << "the in-air flag survives switching the opponent off and on";

    ground.StandOnGround.Raise();
    EXPECT_FALSE(Steps("enemy0")) << "landing alone does not restart them";
    StepFrames(1);
    EXPECT_TRUE(Steps("enemy0")) << "the first Moving after landing does";

    // In the air again, the mover stops: NotMoving keeps them off, and after landing a standing
    // opponent has no steps either.
    ground.LeftGround.Raise();
    // With the mover off no further Moving arrives, so the landing below has nothing that could
    // restart the steps.
    Mover("enemy0").Disable();
    ground.StandOnGround.Raise();
    StepFrames(3);
    EXPECT_FALSE(Steps("enemy0"));
}

// Takes one opponent through a punch, a push and a win. The first two give the mover back with its
// old destination, and the win keeps it off for good.
TEST_F(EnemySetupTests, HitsSwitchTheMoverOffAndBackTowardsTheSameDestinationUntilTheRaceIsDecided) {
    LoadTwoOpponents();
    Start().StartLevel();
    StepFrames(20);
    // A copy taken before the first hit, to show that the mover resumes the same run instead of
    // drawing a new point.
    const Vector3 destination = Mover("enemy0").Destination();
    auto& punchable = On<PunchableCharacter>("enemy0");
    const auto& punchFx = On<engine::ParticleSystem>("enemy0/Punch");

    // The hit comes from 1 m behind the opponent on the z axis, and the reaction is called
    // directly instead of through a real obstacle.
    punchable.OnActiveObstacleCollision(Position("enemy0") - Vector3{0, 0, 1}, 3);
    EXPECT_FALSE(Mover("enemy0").Enabled());
    EXPECT_TRUE(punchFx.IsPlaying()) << "PunchToEffect";
    EXPECT_FALSE(Steps("enemy0")) << "the mover's NotMoving on switching off";
    // Outlasts the 1 s get-up time. The mover returns only after the animation's GetUped event as
    // well, which is raised by hand on the next line.
    StepSeconds(1.2);
    Object("enemy0").GetComponentInChildren<CharacterAnimator>()->Events()->GetUped();
    EXPECT_TRUE(Mover("enemy0").Enabled()) << "the punch reaction got the navigation mover";
    EXPECT_EQ(Mover("enemy0").Destination(), destination);

    // A push from the other opponent stuns it for the push time.
    engine::Collision collision;
    // A hand-made contact that names enemy1 as the other body, so no real collision between the
    // two opponents has to be staged.
    collision.rigidbody = &On<engine::Rigidbody>("enemy1");
    collision.gameObject = &Object("enemy1");
    On<PushableCharacter>("enemy0").OnCollisionEnter(collision);
    EXPECT_FALSE(Mover("enemy0").Enabled());
    // Just past the push time of 0.3 s. Unlike the punch, a push needs no animation event to end.
    StepSeconds(0.4);
    EXPECT_TRUE(Mover("enemy0").Enabled()) << "the push reaction got the navigation mover";
    StepSeconds(8);
    EXPECT_LT(FlatDistance(Position("enemy0"), destination), 1.0f);

    // Decided: the outcome switches the mover off, and a later punch no longer brings it back.
    On<WinnableCharacter>("enemy0").Win();
    EXPECT_FALSE(Mover("enemy0").Enabled());
    StepSeconds(1.2);  // past the immunity
    // The same punch, wait and GetUped that brought the mover back earlier, so the only difference
    // is the decided race.
    punchable.OnActiveObstacleCollision(Position("enemy0") - Vector3{0, 0, 1}, 3);
    StepSeconds(1.2);
    Object("enemy0").GetComponentInChildren<CharacterAnimator>()->Events()->GetUped();
    EXPECT_FALSE(Mover("enemy0").Enabled());
}

// An incomplete setup is all or nothing: two missing references leave the opponent without any
// adapter, while its neighbour works as usual.
TEST_F(EnemySetupTests, UnsetReferencesAreNamedAndLeaveThatOpponentUnwired) {
    // No finish box and no ground checker; the rest is set.
    const std::string partial =
        R"("_startGame": {"ref": "start"}, "_characterAnimator": {"ref": "enemy0Model"},
      "_characterPuppet": {"ref": "enemy0"}, "_characterRagdoll": {"ref": "enemy0Ragdoll"},
      "_characterPhysics": {"ref": "enemy0"}, "_characterEffects": {"ref": "enemy0"},
      "_navMeshAgentMover": {"ref": "enemy0"}, "_punchableCharacter": {"ref": "enemy0"},
      "_winnableCharacter": {"ref": "enemy0"}, "_pushableCharacter": {"ref": "enemy0"})";
    // The missing references are expected to log an error, so the clean-log check is switched off
    // for this load.
    LoadCourse(Opponent("enemy0", 2, partial) + Opponent("enemy1", -2), false);
    EXPECT_TRUE(Logged().ContainsAny("not set: _finishBox, _groundChecker"));
    // A fully wired opponent has five here, so zero shows that not even the adapters whose
    // references are set were made.
    EXPECT_EQ(Setup("enemy0").Toggleables().Count(), 0u);
    EXPECT_EQ(Start().Started.Count(), 1u) << "only enemy1 listens";

    Start().StartLevel();
    StepFrames(10);
    EXPECT_FALSE(Mover("enemy0").Enabled());
    EXPECT_TRUE(Mover("enemy1").Enabled());
    // There is no expectation after these calls; the test passes if they complete with an empty
    // set of adapters.
    Setup("enemy0").SetEnabled(false);  // switching the unwired root is harmless
    Setup("enemy0").SetEnabled(true);
}

// Switches the setup off and on after the start gate is destroyed, which makes the start adapter
// let go of and look for an event whose owner no longer exists.
TEST_F(EnemySetupTests, ADestroyedStartGateLeavesTheOtherAdaptersWorking) {
    LoadTwoOpponents();
    engine::Destroy(Object("start"));
    StepFrames(1);
    Setup("enemy0").SetEnabled(false);
    Setup("enemy0").SetEnabled(true);
    EXPECT_EQ(Logged().Errors(), "");
    // Enabling the mover directly raises the first Moving without the gate, so animation and steps
    // show that the remaining adapters were connected again.
    Mover("enemy0").Enable();  // started by hand
    EXPECT_FALSE(Idle("enemy0"));
    EXPECT_TRUE(Steps("enemy0")) << "the footstep adapter after the start adapter still listens";
}

}  // namespace
}  // namespace Rework::testing
