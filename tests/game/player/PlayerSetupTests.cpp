/*
 * Checks how PlayerSetup joins input, start gate, mover, jumper, animator and effects into one
 * playable character. Each test builds a scene from JSON text, with chosen references of the setup
 * left out, then raises events or injects touches and watches the mover, the animator parameters
 * and the particle systems. Make() has to run first, because it fills the pointers the tests work
 * with. The last part runs the same race three times, by touch, controller and keys, and demands
 * matching motion, which holds only if each device spends the same number of frames in each phase.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/body/AnimatorParameters.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterEffects.h"
#include "game/frame/StartGame.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/player/BodyJumper.h"
#include "game/player/DoubleTap.h"
#include "game/player/GroundChecker.h"
#include "game/player/JoystickMover.h"
#include "game/player/JumpToAnimation.h"
#include "game/player/PlayerSetup.h"
#include "game/player/PointerInput.h"
#include "game/player/PointerInputToMovement.h"
#include "game/player/RemappedJoystick.h"
#include "game/race/WinnableCharacter.h"
#include "tests/game/player/GameUiFixture.h"

namespace Rework::testing {
namespace {

using engine::Vector2;
using engine::Vector3;

/// A full-screen fixed joystick (background radius 100 px centred at (540, 500)) and its remapped
/// stick, the start gate, the double tap, a pointer area, and the player: a capsule body with
/// mover, jumper, ground checker, puppet, ragdoll, hit reactions, the game's racer model and
/// three particle effects, on a 20 m ground floor that ends at z = 10, with a lower floor below.
std::string PlayerScene(const std::string& setupFields) {
    // The upper floor's top lies at y = -0.5 + 0.5 = 0 and it spans z from -10 to 10; the lower
    // one's top is at y = -3 and it spans z from 10 to 50, so a runner leaving the edge drops 3 m
    // and lands. The player starts 0.05 above the floor and needs a moment to settle. Refs begin
    // with an object's id, so renaming an id breaks the refs here and in SetupFields().
    // brokenStick lacks its joystick on purpose, for the test that expects the error.
    return R"({"objects": [
  {"id": "floor", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "engine.BoxCollider", "fields": {"_size": [10, 1, 20]}}]},
  {"id": "lowFloor", "layer": "Ground", "position": [0, -3.5, 30], "components": [
    {"type": "engine.BoxCollider", "fields": {"_size": [10, 1, 40]}}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "engine.Canvas"}], "children": [
    {"name": "Area", "components": [
      {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
      {"type": "engine.Image", "fields": {"_color": [1, 1, 1, 0]}},
      {"type": "FixedJoystick", "fields": {"background": {"ref": "canvas/Area/Background"},
                                           "handle": {"ref": "canvas/Area/Background/Handle"}}}],
     "children": [{"name": "Background", "components": [
        {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [0, 0],
          "_anchoredPosition": [540, 500], "_sizeDelta": [200, 200], "_pivot": [0, 0]}},
        {"type": "engine.Image", "fields": {"_raycastTarget": false}}],
       "children": [{"name": "Handle", "components": [
         {"type": "engine.RectTransform", "fields": {"_sizeDelta": [80, 80], "_anchorMin": [0, 0]}}]}]}]}]},
  {"id": "stick", "components": [
    {"type": "Rework.RemappedJoystick", "fields": {"_monoJoystick": {"ref": "canvas/Area"}}}]},
  {"id": "brokenStick", "components": [{"type": "Rework.RemappedJoystick"}]},
  {"id": "start", "components": [{"type": "StartGame"}]},
  {"id": "tap", "components": [{"type": "DoubleTap"}]},
  {"id": "pointer", "components": [{"type": "Rework.PointerInput"}]},
  {"id": "player", "position": [0, 0.05, 0], "components": [
    {"type": "engine.Rigidbody", "fields": {"_constraints": ["FreezeRotation"]}},
    {"type": "engine.CapsuleCollider", "fields": {"_center": [0, 1, 0]}},
    {"type": "Rework.CharacterPhysics", "fields": {"_rigidbody": {"ref": "player"}}},
    {"type": "Rework.JoystickMover", "fields": {"_movingBody": {"ref": "player"}, "_moveCollider": {"ref": "player"}}},
    {"type": "Rework.GroundChecker", "fields": {"_characterPivot": {"ref": "player"}, "_groundMask": ["Ground"]}},
    {"type": "Rework.BodyJumper", "fields": {"_movingBody": {"ref": "player"}}},
    {"type": "engine.PuppetController"},
    {"type": "Rework.CharacterPuppet", "fields": {"_puppetController": {"ref": "player"},
      "_puppetPivot": {"ref": "player/PuppetPivot"}, "_physicBodyPivot": {"ref": "player"}, "_groundLayer": ["Ground"]}},
    {"type": "Rework.CharacterRagdoll", "fields": {"_ragdollRoot": {"ref": "player/Ragdoll"}}},
    {"type": "Rework.CharacterEffects", "fields": {"_punchFx": {"ref": "player/PunchFx"},
      "_pushFx": {"ref": "player/PushFx"}, "_stepsFx": {"ref": "player/StepsFx"}}},
    {"type": "Rework.WinnableCharacter"},
    {"type": "Rework.PunchableCharacter"},
    {"type": "Rework.PushableCharacter"},
    {"type": "Rework.PlayerSetup", "fields": {)" +
           setupFields + R"(}}],
   "children": [
    {"prefab": "prefabs/racer.prefab.json", "id": "model"},
    {"name": "PuppetPivot", "position": [0, 1, 0]},
    {"name": "Ragdoll", "position": [0, 1, 0], "components": [
      {"type": "engine.Rigidbody", "fields": {"_isKinematic": true, "_useGravity": false}}]},
    {"name": "PunchFx", "components": [{"type": "engine.ParticleSystem", "fields": {"_playOnAwake": false}}]},
    {"name": "PushFx", "components": [{"type": "engine.ParticleSystem", "fields": {"_playOnAwake": false}}]},
    {"name": "StepsFx", "components": [{"type": "engine.ParticleSystem", "fields": {"_playOnAwake": false}}]}]}]})";
}

/// Every reference of the root, by field name, minus those in `without` (comma-separated).
std::string SetupFields(const std::string& without = "") {
    // Most values point at "player" because those components all sit on that one object; the
    // setup's field name decides which of them is meant. A new required reference of PlayerSetup
    // needs a row here, or every test that wires the full set loses it.
    const std::pair<const char*, const char*> fields[] = {
        {"_remappedJoystick", R"({"ref": "stick"})"},
        {"_startGame", R"({"ref": "start"})"},
        {"_doubleTap", R"({"ref": "tap"})"},
        {"_characterAnimator", R"({"ref": "model"})"},
        {"_characterPhysics", R"({"ref": "player"})"},
        {"_characterPuppet", R"({"ref": "player"})"},
        {"_characterRagdoll", R"({"ref": "player"})"},
        {"_characterEffects", R"({"ref": "player"})"},
        {"_bodyJumper", R"({"ref": "player"})"},
        {"_joystickMover", R"({"ref": "player"})"},
        {"_groundChecker", R"({"ref": "player"})"},
        {"_punchableCharacter", R"({"ref": "player"})"},
        {"_winnableCharacter", R"({"ref": "player"})"},
        {"_pushableCharacter", R"({"ref": "player"})"},
    };
    std::string text;
    for (const auto& [name, value] : fields) {
        // Wrapping both sides in commas makes only whole names match: for
        // "_remappedJoystick,_startGame" the search is for ",_startGame," in
        // ",_remappedJoystick,_startGame,". An empty list becomes ",,", which matches no name. The
        // list must have no blanks after its commas, or the name behind the blank is not
        // recognised.
        if (("," + without + ",").find("," + std::string(name) + ",") != std::string::npos) {
            continue;
        }
        // The separator goes in front of every entry but the first one kept, so the text stays
        // valid JSON even when the first row is left out.
        text += (text.empty() ? "\"" : ", \"") + std::string(name) + "\": " + value;
    }
    return text;
}

// The test scene pulls in the racer prefab, which is looked up in the game's content directory, so
// the default configuration would not do.
engine::EngineConfig GameContent() {
    engine::EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
    return config;
}

class PlayerSetupTests : public engine::testing::GameUiFixture {
protected:
    PlayerSetupTests() : GameUiFixture(GameContent()) {}

    /// Builds the scene with the root given `setupFields`, then lets the body settle for 0.2 s.
    void Make(const std::string& setupFields = SetupFields()) {
        // A parse error in Build() ends only Build() itself; the Find() below then throws because
        // the scene holds no player, so no test goes on with null pointers.
        Build(PlayerScene(setupFields));
        setup = &Find<PlayerSetup>("player");
        mover = &Find<JoystickMover>("player");
        jumper = &Find<BodyJumper>("player");
        ground = &Find<GroundChecker>("player");
        body = &Find<engine::Rigidbody>("player");
        startGame = &Find<StartGame>("start");
        doubleTap = &Find<DoubleTap>("tap");
        // The model is reached here by its object name, Racer, while refs in the scene text use
        // its id, model.
        animator = &Find<engine::Animator>("player/Racer");
        // These two listeners stay subscribed for the whole test, so each count of Moved or
        // Stopped listeners includes one that does not belong to the setup.
        mover->Moved().Add([this] { ++moved; });
        mover->Stopped().Add([this] { ++stopped; });
        StepSeconds(0.2);
    }

    // Reads the parameter the setup's animation wiring writes, so it tells what the animator was
    // told, not which clip it shows.
    bool Idle() const { return animator->GetBool(AnimatorParameters::IsIdle); }
    engine::ParticleSystem& Fx(const char* name) {
        return Find<engine::ParticleSystem>(std::string("player/") + name);
    }
    // Both conditions are needed: footsteps count as stopped whether the whole effect is stopped
    // or just its emission is switched off.
    bool StepsPlay() { return Fx("StepsFx").IsPlaying() && Fx("StepsFx").EmissionEnabled(); }
    /// Two quick taps with a finger of their own; a lifted finger counts until the next frame.
    void DoubleTapScreen() {
        // Down() and Up() run one frame each, so the gesture takes five frames: down, up, gap,
        // down, up. The second press falls in the fourth, the timing that PlayerRun's jump calls
        // copy.
        Down({100, 1800}, TapFinger);
        Up({100, 1800}, TapFinger);
        StepFrames(1);
        Down({100, 1800}, TapFinger);
        Up({100, 1800}, TapFinger);
    }
    // Differs from the default finger 1, so taps are not mistaken for moves of a finger that
    // steers.
    static constexpr std::int64_t TapFinger = 7;

    PlayerSetup* setup = nullptr;
    JoystickMover* mover = nullptr;
    BodyJumper* jumper = nullptr;
    GroundChecker* ground = nullptr;
    engine::Rigidbody* body = nullptr;
    StartGame* startGame = nullptr;
    DoubleTap* doubleTap = nullptr;
    engine::Animator* animator = nullptr;
    int moved = 0;
    int stopped = 0;
};

TEST_F(PlayerSetupTests, CreationWiresEveryPartAndLeavesMoverAndJumperOff) {
    Make();
    EXPECT_EQ(Logged().Errors(), "");
    ASSERT_TRUE(setup->Wired());
    // The stick, the start gate and the double tap contribute one entry each; the tests that leave
    // them out expect 6 without the stick, 5 without stick and gate, and 6 without the double tap.
    EXPECT_EQ(setup->Toggleables().Count(), 7u);
    EXPECT_FALSE(mover->Updating());
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(ground->OnGround());
    // The mover is still off here, so it is switched on by hand; otherwise the Updating() check
    // after Win() would pass whatever Win() did.
    mover->Enable();
    EXPECT_NO_THROW(Find<WinnableCharacter>("player").Win());  // Init ran, with the mover
    EXPECT_FALSE(mover->Updating());
    mover->Disable();

    // The jumper got its ground source but stays off until the race starts.
    DoubleTapScreen();
    EXPECT_FALSE(jumper->InJump());
}

TEST_F(PlayerSetupTests, RaceStartFeedsTheRestingDirectionThenSwitchesMoverAndJumperOn) {
    Make();
    Down({540, 500});
    Drag({640, 500});  // stick events before the start only store a direction
    EXPECT_FALSE(mover->Updating());
    EXPECT_GT(mover->MoveInput().x, 0.5f);
    StepSeconds(0.2);
    EXPECT_EQ(moved, 0);
    Up({640, 500});
    const float startZ = body->Position().z;

    // Raising the event directly starts the race without going through the gate's own trigger. The
    // direction stored by the earlier drag must not survive: the expected input is straight ahead
    // again.
    startGame->Started.Raise();
    EXPECT_TRUE(mover->Updating());
    EXPECT_EQ(mover->MoveInput(), Vector3(0, 1, 0));  // the remapped stick at rest
    StepSeconds(1);
    // The input's y is the forward axis of the world: (0, 1, 0) moves the body along +z.
    EXPECT_GT(body->Position().z, startZ + 1);
    EXPECT_GT(moved, 0);
    EXPECT_FALSE(Idle());
    EXPECT_TRUE(StepsPlay());

    DoubleTapScreen();
    EXPECT_TRUE(jumper->InJump());
}

TEST_F(PlayerSetupTests, StickDragsSteerAndReleaseRestoresTheRestingDirection) {
    Make();
    startGame->Started.Raise();
    Down({540, 500});
    Drag({640, 500});                                           // full right: x scaled by 0.6, y at rest
    // The length of (0.6, 1, 0) is sqrt(0.36 + 1), about 1.166, so the mover should hold about
    // (0.514, 0.857, 0).
    const Vector3 expected = Vector3(0.6f, 1, 0).Normalized();  // the mover shortens it to length 1
    EXPECT_NEAR(mover->MoveInput().x, expected.x, 1e-4f);
    EXPECT_NEAR(mover->MoveInput().y, expected.y, 1e-4f);
    Up({640, 500});
    EXPECT_EQ(mover->MoveInput(), Vector3(0, 1, 0));
}

TEST_F(PlayerSetupTests, WithoutAStickTheMoverComesOnWithoutInputAndReportsAStop) {
    // With no stick nothing feeds a direction, so the mover is on but has zero input. Stopped is
    // expected once over the whole 0.1 s, which shows that it reports the change to standing and
    // not every frame at rest.
    Make(SetupFields("_remappedJoystick"));
    EXPECT_EQ(setup->Toggleables().Count(), 6u);
    startGame->Started.Raise();
    EXPECT_TRUE(mover->Updating());
    StepSeconds(0.1);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(Idle());
}

TEST_F(PlayerSetupTests, WithoutAStartGateMoverAndJumperNeverComeOn) {
    // The stick has to go together with the gate, because a stick without a gate is refused as a
    // wiring error. The StartGame object is still in the scene, so raising its event shows that
    // nothing of the setup listens.
    Make(SetupFields("_remappedJoystick,_startGame"));
    EXPECT_EQ(setup->Toggleables().Count(), 5u);
    startGame->Started.Raise();
    DoubleTapScreen();
    EXPECT_FALSE(mover->Updating());
    EXPECT_FALSE(jumper->InJump());
}

TEST_F(PlayerSetupTests, WithoutADoubleTapTheCharacterNeverJumps) {
    Make(SetupFields("_doubleTap"));
    EXPECT_EQ(setup->Toggleables().Count(), 6u);
    startGame->Started.Raise();
    DoubleTapScreen();
    EXPECT_FALSE(jumper->InJump());
}

TEST_F(PlayerSetupTests, ReEnablingSubscribesEveryAdapterExactlyOnce) {
    Make();
    // Reads the listener counts afresh on each call; the order of the entries must match the
    // literal vectors below.
    const auto counts = [&] {
        return std::vector<std::size_t>{startGame->Started.Count(),
                                        Find<Joystick>("Canvas/Area").Dragged().Count(),
                                        Find<Joystick>("Canvas/Area").PointerUp().Count(),
                                        doubleTap->Executed.Count(),
                                        mover->Moved().Count(),
                                        mover->Stopped().Count(),
                                        ground->LeftGround.Count(),
                                        ground->StandOnGround.Count(),
                                        Find<PunchableCharacter>("player").Punched.Count(),
                                        Find<PushableCharacter>("player").Pushed.Count()};
    };
    const std::vector<std::size_t> enabled = counts();
    // Started: stick adapter and gate adapter; Moved/Stopped: the test's, animation and steps.
    EXPECT_EQ(enabled, (std::vector<std::size_t>{2, 1, 1, 1, 3, 3, 1, 1, 1, 1}));

    setup->SetEnabled(false);
    // Only the test's own listeners on Moved and Stopped remain, so disabling has to undo every
    // subscription of the setup.
    EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
    // Idle is cleared while the setup is off, so finding it set afterwards proves that enabling
    // wrote it and that it is not left over from creation.
    animator->SetBool(AnimatorParameters::IsIdle, false);
    setup->SetEnabled(true);
    EXPECT_EQ(counts(), enabled);
    EXPECT_TRUE(Idle());  // enabling puts the animator into idle

    // Equal counts alone would not show that the adapters still work, so a race is started after
    // the round trip.
    startGame->Started.Raise();
    StepSeconds(0.5);
    EXPECT_FALSE(Idle());
}

// The name becomes the suffix of the test's name, without is a list for SetupFields(), and message
// is a piece of text the log must contain.
struct UnwiredCase {
    const char* name;
    const char* without;
    const char* message;
};

// The fixture already derives from the plain gtest base, so the parameter comes in through
// WithParamInterface as a second base instead of TestWithParam.
class UnwiredPlayerSetupTests : public PlayerSetupTests, public ::testing::WithParamInterface<UnwiredCase> {};

TEST_P(UnwiredPlayerSetupTests, NamesTheMissingReferenceAndSwitchesNothing) {
    Make(SetupFields(GetParam().without));
    EXPECT_TRUE(Logged().ContainsAny(GetParam().message));
    EXPECT_FALSE(setup->Wired());
    EXPECT_EQ(setup->Toggleables().Count(), 0u);
    // Switching a setup that failed its wiring off and on must not subscribe a partial set of
    // adapters.
    setup->SetEnabled(false);
    setup->SetEnabled(true);
    EXPECT_EQ(startGame->Started.Count(), 0u);
    EXPECT_EQ(mover->Moved().Count(), 1u);  // the test's own
    startGame->Started.Raise();
    EXPECT_FALSE(mover->Updating());
}

// The gate is required only along with a stick, so the third case drops the gate and keeps the
// stick; dropping both is accepted in WithoutAStartGateMoverAndJumperNeverComeOn. The case names
// may hold only characters gtest allows in test names, so no blanks or dashes.
INSTANTIATE_TEST_SUITE_P(
    Table, UnwiredPlayerSetupTests,
    ::testing::Values(UnwiredCase{"GroundChecker", "_groundChecker", "_groundChecker is not set"},
                      UnwiredCase{"WinnableCharacter", "_winnableCharacter", "_winnableCharacter is not set"},
                      UnwiredCase{"StickWithoutGate", "_startGame",
                                  "_startGame must be set with _remappedJoystick"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerSetupTests, AStickWithoutItsJoystickIsReportedAtCreation) {
    // The good reference is left out before the other is appended, so the key does not appear
    // twice. The leading comma fits because the remaining fields are never empty.
    std::string fields = SetupFields("_remappedJoystick");
    fields += R"(, "_remappedJoystick": {"ref": "brokenStick"})";
    Make(fields);
    EXPECT_TRUE(Logged().ContainsAny("brokenStick/Rework.RemappedJoystick: _monoJoystick is not set"));
    EXPECT_FALSE(setup->Wired());
}

TEST_F(PlayerSetupTests, FootstepsStopOffALedgeWhileTheMoverRunsAndResumeAfterLanding) {
    Make();
    startGame->Started.Raise();
    StepSeconds(0.5);
    ASSERT_TRUE(StepsPlay());
    // The floor ends at z = 10; the limit of 20 ends the loop if the checker goes on reporting
    // ground beyond the edge, and the assertion below then fails.
    while (ground->OnGround() && body->Position().z < 20) {
        StepFrames(1);
    }
    ASSERT_FALSE(ground->OnGround());  // off the end of the upper floor
    // Comparing against this count shows that the mover still reports movement in the air, so the
    // footsteps fall silent for lack of ground and not because the runner stopped.
    const int movedAtEdge = moved;
    StepFrames(3);
    EXPECT_GT(moved, movedAtEdge);  // still running in the air
    EXPECT_FALSE(StepsPlay());
    // The lower floor's top is at y = -3, so passing -10 means the body missed it and the wait is
    // given up.
    while (!ground->OnGround() && body->Position().y > -10) {
        StepFrames(1);
    }
    ASSERT_TRUE(ground->OnGround());
    StepFrames(2);
    EXPECT_TRUE(StepsPlay());
}

TEST_F(PlayerSetupTests, AHitPlaysThePunchEffectAndSwitchesTheMoverOff) {
    Make();
    startGame->Started.Raise();
    StepSeconds(0.2);
    // The hit is reported by a direct call, so no obstacle or physics contact is needed. The push
    // effect must stay silent, which shows that punch and push are wired to separate effects.
    Find<PunchableCharacter>("player").OnActiveObstacleCollision({0, 1, -2}, 3);
    EXPECT_TRUE(Fx("PunchFx").IsPlaying());
    EXPECT_FALSE(mover->Updating());
    EXPECT_FALSE(Fx("PushFx").IsPlaying());
}

TEST_F(PlayerSetupTests, PointerDeltasAndJumpsReachTheirTargetsWhileTheAdaptersAreOn) {
    Make();
    // Both adapters are built by hand and tested apart from the setup, whose own wiring stays in
    // place; the race is not started, so the setup's stick does not feed the mover meanwhile.
    PointerInputToMovement pointerToMover(Find<PointerInput>("pointer"), *mover);
    JumpToAnimation jumpToAnimation(*jumper, Find<CharacterAnimator>("player/Racer"));
    pointerToMover.Enable();
    // Idle is cleared first so that the check after Enable() can only pass if enabling the adapter
    // sets it.
    animator->SetBool(AnimatorParameters::IsIdle, false);
    jumpToAnimation.Enable();
    EXPECT_TRUE(Idle());

    // The delta's length is about 0.56, below 1, so the mover keeps it unshortened and the
    // components can be compared exactly.
    Find<PointerInput>("pointer").Delta().Raise({0.25f, -0.5f});
    EXPECT_EQ(mover->MoveInput(), Vector3(0.25f, -0.5f, 0));
    jumper->Jumped().Raise();
    EXPECT_FALSE(animator->GetBool(AnimatorParameters::IsGrounded));
    jumper->Landed().Raise();
    EXPECT_TRUE(animator->GetBool(AnimatorParameters::IsGrounded));

    pointerToMover.Disable();
    jumpToAnimation.Disable();
    // This delta differs from the earlier one, and Jumped would clear IsGrounded, so an adapter
    // that still listened would change one of the values checked below.
    Find<PointerInput>("pointer").Delta().Raise({1, 0});
    jumper->Jumped().Raise();
    EXPECT_EQ(mover->MoveInput(), Vector3(0.25f, -0.5f, 0));
    EXPECT_TRUE(animator->GetBool(AnimatorParameters::IsGrounded));
}

/// One race of the test player in an engine of its own, for comparing two ways of giving the same
/// input: the steer call holds a direction, the release call lets go, the jump call spends five
/// frames and jumps in the fourth (as a double tap does).
class PlayerRun : public PlayerSetupTests {
public:
    using Action = std::function<void(PlayerRun&)>;
    // The steered values are taken at the end of the steering phase, the released input 0.1 s
    // after letting go, and the final position 0.5 s after the jump call.
    struct Outcome {
        Vector3 steeredInput, steeredPosition, releasedInput, finalPosition;
        bool jumped = false;
    };

    // gtest's Test class leaves TestBody() pure virtual; the empty body lets a PlayerRun be
    // created directly as a helper without being registered as a test.
    void TestBody() override {}

    // The three actions step frames themselves, so all devices must use equal frame counts per
    // action: one extra frame of running would already shift the positions that are compared.
    Outcome Race(const Action& steer, const Action& release, const Action& jump) {
        Make();
        startGame->Started.Raise();
        StepSeconds(0.1);
        Outcome outcome;
        steer(*this);
        StepSeconds(0.3);
        outcome.steeredInput = mover->MoveInput();
        outcome.steeredPosition = body->Position();
        release(*this);
        StepSeconds(0.1);
        outcome.releasedInput = mover->MoveInput();
        jump(*this);
        // Read at once, because the jump may have ended by the time the next half second has
        // passed.
        outcome.jumped = jumper->InJump();
        StepSeconds(0.5);
        outcome.finalPosition = body->Position();
        return outcome;
    }

    // Only queues the events; the caller has to step a frame before the game reacts. Several keys
    // queued together take effect in the same frame, as a diagonal needs.
    void Keys(const std::vector<engine::Key>& keys, bool down) {
        for (engine::Key key : keys) {
            Device().QueueKey(key, down);
        }
    }
    void Pad(Vector2 stick) {
        // Both axes are sent each time, so {0, 0} is a full release and no axis keeps an old
        // deflection.
        Device().QueueControllerAxis(engine::ControllerAxis::LeftX, stick.x);
        Device().QueueControllerAxis(engine::ControllerAxis::LeftY, stick.y);
    }
    using PlayerSetupTests::Device;
    using PlayerSetupTests::doubleTap;
    using PlayerSetupTests::Down;
    using PlayerSetupTests::Drag;
    using PlayerSetupTests::StepFrames;
    using PlayerSetupTests::Up;
};

// One direction in three notations, which must agree for the runs to be comparable.
struct DesktopSteer {
    const char* name;
    std::vector<engine::Key> keys;
    /// The same deflection on a controller's left stick.
    Vector2 padStick;
    /// Where a finger drags the stick (centre (540, 500), radius 100) to the same deflection.
    Vector2 stickPoint;
};

class DesktopControlsTests : public ::testing::TestWithParam<DesktopSteer> {};

TEST_P(DesktopControlsTests, KeysAndAControllerSteerAndJumpTheRacerAsTheSameStickFromTouchDoes) {
    const DesktopSteer& steer = GetParam();
    // Each PlayerRun is a temporary that is destroyed at the end of its statement, so one engine
    // is gone before the next is created.
    const PlayerRun::Outcome touch = PlayerRun().Race(
        [&](PlayerRun& run) {
            // Down() and Drag() take two frames, and the stick is deflected only in the second.
            // The controller and key runs therefore step one idle frame before their input.
            run.Down({540, 500});
            run.Drag(steer.stickPoint);
        },
        [&](PlayerRun& run) { run.Up(steer.stickPoint); },
        [](PlayerRun& run) {
            // What a double tap raises; taps themselves would land on this scene's full-screen stick.
            run.StepFrames(4);
            // Raised after four frames and followed by one more, which makes five in all and lines
            // up with a press handled during the fourth frame.
            run.doubleTap->Executed.Raise();
            run.StepFrames(1);
        });
    const PlayerRun::Outcome pad = PlayerRun().Race(
        [&](PlayerRun& run) {
            run.StepFrames(1);
            run.Pad(steer.padStick);
            run.StepFrames(1);
        },
        [&](PlayerRun& run) {
            run.Pad({0, 0});
            run.StepFrames(1);
        },
        [](PlayerRun& run) {
            // Three idle frames, one with the button down and one with it up: five frames with the
            // press in the fourth, as in the touch run.
            run.StepFrames(3);
            run.Device().QueueControllerButton(engine::ControllerButton::South, true);
            run.StepFrames(1);
            run.Device().QueueControllerButton(engine::ControllerButton::South, false);
            run.StepFrames(1);
        });
    const PlayerRun::Outcome keys = PlayerRun().Race(
        [&](PlayerRun& run) {
            run.StepFrames(1);
            run.Keys(steer.keys, true);
            run.StepFrames(1);
        },
        [&](PlayerRun& run) {
            run.Keys(steer.keys, false);
            run.StepFrames(1);
        },
        [](PlayerRun& run) {
            // Same frame pattern as the controller's jump: the press is handled in the fourth
            // frame and the release in the fifth.
            run.StepFrames(3);
            run.Keys({engine::Key::Space}, true);
            run.StepFrames(1);
            run.Keys({engine::Key::Space}, false);
            run.StepFrames(1);
        });

    // Touch is the yardstick, so it is checked against fixed values first; otherwise three runs
    // that all failed to jump would still agree with each other.
    EXPECT_EQ(touch.releasedInput, Vector3(0, 1, 0));
    EXPECT_TRUE(touch.jumped);
    // Compares by distance with a small tolerance, since the devices reach the same direction by
    // different float arithmetic, most of all on the diagonal.
    const auto near = [](Vector3 a, Vector3 b) { return (a - b).Magnitude() < 1e-4f; };
    const std::pair<const char*, const PlayerRun::Outcome*> devices[] = {{"keys", &keys},
                                                                         {"controller", &pad}};
    for (const auto& [device, outcome] : devices) {
        SCOPED_TRACE(device);
        const PlayerRun::Outcome& run = *outcome;
        EXPECT_TRUE(near(run.steeredInput, touch.steeredInput))
            << run.steeredInput << " vs " << touch.steeredInput;
        EXPECT_TRUE(near(run.steeredPosition, touch.steeredPosition))
            << run.steeredPosition << " vs " << touch.steeredPosition;
        // Compared exactly, unlike the steered input: letting go must restore the resting
        // direction itself, with nothing left of the deflection.
        EXPECT_EQ(run.releasedInput, Vector3(0, 1, 0));
        EXPECT_TRUE(run.jumped);
        EXPECT_TRUE(near(run.finalPosition, touch.finalPosition))
            << run.finalPosition << " vs " << touch.finalPosition;
    }
}

// Each stick point is the centre plus 100 px times the pad deflection: right is 540 + 100 = 640,
// down is 500 - 100 = 400. The diagonal uses 0.7071 per axis, about (469.3, 570.7), so its
// deflection has length 1 like the others and the two keys held together must match it.
INSTANTIATE_TEST_SUITE_P(ArrowsWasdAndStick, DesktopControlsTests,
                         ::testing::Values(DesktopSteer{"Right", {engine::Key::Right}, {1, 0}, {640, 500}},
                                           DesktopSteer{"UpLeftWithWA",
                                                        {engine::Key::W, engine::Key::A},
                                                        {-0.70710678f, 0.70710678f},
                                                        {540 - 70.710678f, 500 + 70.710678f}},
                                           DesktopSteer{"Down", {engine::Key::Down}, {0, -1}, {540, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Rework::testing
