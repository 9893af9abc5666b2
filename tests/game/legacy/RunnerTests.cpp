/*
 * Drives PlayerMove and StickInput in small levels built from JSON text and checks the numbers
 * they produce. RunnerTest calls Move itself through Run, so a test picks the direction and jump
 * of each step, and the expected speeds and heights follow from the frame time. StickInputTest
 * works from the other end: it queues mouse, finger and key events, steps frames and reads the
 * resulting state. A queued event shows only after a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/legacy/runner/StickInput.h"
#include "tests/game/legacy/LegacyFixture.h"

namespace legacy::testing {
namespace {

using engine::Vector3;

class RunnerTest : public LegacyFixture {
protected:
    // `moveFields` is spliced in right after the jump height, so it has to begin with a comma. If
    // the anchor text is not in the character's JSON, find gives npos and replace throws
    // std::out_of_range, so the mismatch fails here and not in a later check.
    void LoadRunner(const std::string& moveFields = "") {
        std::string json = CharacterJson("player", "Player", 0);
        if (!moveFields.empty()) {
            const std::string anchor = R"("_jumpHeight": 1)";
            json.replace(json.find(anchor), anchor.size(), anchor + moveFields);
        }
        LoadLevel(json);
        player = &Get<Player>("player");
        mover = &Get<PlayerMove>("player");
        model = player->GetGameObject().GetTransform().Find("Model");
    }
    /// Calls Move once per frame for `frames` frames, as the runner's driver does.
    void Run(int frames, Vector3 direction = Vector3::Zero(), bool jump = false) {
        for (int i = 0; i < frames; ++i) {
            StepFrames(1);
            mover->Move(direction, jump);
        }
    }
    Vector3 Position() const { return player->GetTransform().Position(); }

    Player* player = nullptr;
    PlayerMove* mover = nullptr;
    engine::Transform* model = nullptr;
};

// Half input gives half of each full value: 0.5 of the side speed 4 is 2 m/s, and 0.5 of the 30°
// lean is 15°. The forward speed stays at 5.
TEST_F(RunnerTest, RunsAtItsRunVelocitySteersSidewaysAndLeansItsModel) {
    LoadRunner();
    Run(5);
    const Vector3 start = Position();
    Run(50, {0.5f, 0, 0});  // one second at 60 frames... of the frame time
    const float seconds = 50 * engine::Time::DeltaTime();
    EXPECT_NEAR(Position().z - start.z, 5 * seconds, 0.05f);
    EXPECT_NEAR(Position().x - start.x, 0.5f * 4 * seconds, 0.05f);
    EXPECT_NEAR(Position().y, start.y, 0.02f) << "stays on the ground";
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_FALSE(mover->IsIdle());
    EXPECT_NEAR(model->EulerAngles().y, 15, 0.1f);  // 30° at full input
}

// Three calls are enough to undo a model pushed 0.2 aside and turned by 40°. The heading is
// compared as an angle between directions, which avoids the jump between 0° and 360° in Euler
// angles.
TEST_F(RunnerTest, WithoutRunVelocityOrInputItIsIdleAndTheModelSnapsBack) {
    LoadRunner(R"(, "_defaultSpeed": [0, 0, 0])");
    model->SetLocalPosition({0.2f, 0, 0});
    model->SetEulerAngles({0, 40, 0});
    Run(3);
    EXPECT_TRUE(mover->IsIdle());
    EXPECT_EQ(model->LocalPosition(), Vector3::Zero());
    EXPECT_NEAR(Vector3::Angle(model->Forward(), Vector3::Forward()), 0, 0.01f);
}

TEST_F(RunnerTest, JumpsOnlyFromTheGroundAndFallsUnderItsOwnGravity) {
    LoadRunner(R"(, "_defaultSpeed": [0, 0, 0])");
    Run(5);
    const float ground = Position().y;
    Run(1, Vector3::Zero(), true);
    const float takeOff = std::sqrt(2 * 9.81f * 1);  // about 4.43 m/s for 1 m
    const float dt = engine::Time::DeltaTime();
    // Move takes one frame of gravity off in the same call as the take-off, so the first reading
    // is already 9.81 * dt below the take-off speed.
    EXPECT_NEAR(mover->Velocity().y, takeOff - 9.81f * dt, 1e-3f);
    Run(10);
    EXPECT_FALSE(mover->IsGrounded());
    Run(1, Vector3::Zero(), true);  // airborne: ignored
    // Twelve calls since the take-off, 1 + 10 + 1, have each taken off 9.81 * dt; a second jump
    // would have reset the speed.
    EXPECT_NEAR(mover->Velocity().y, takeOff - 12 * 9.81f * dt, 1e-3f);
    float apex = ground;
    // The flight lasts 2 * 4.43 / 9.81, about 0.9 s. At 60 frames a second these 60 calls, after
    // the 12 before them, cover both the apex and the landing.
    for (int i = 0; i < 60; ++i) {
        Run(1);
        apex = std::max(apex, Position().y);
    }
    EXPECT_NEAR(apex - ground, 1, 0.12f);
    EXPECT_NEAR(Position().y, ground, 0.05f) << "landed again";
    // On the ground the fall speed restarts from -2 and gets one frame of gravity, so it does not
    // build up while the runner stands.
    EXPECT_EQ(mover->Velocity().y, -2 - 9.81f * dt) << "pressed to the ground";
}

TEST_F(RunnerTest, KnockBackStunsDrivesAlongTheKnockAndGivesControlBack) {
    LoadRunner();
    Run(3);
    auto& puppet = *player->Puppet();
    // From ahead: the knock points backwards (z < 0.2), so the stun lasts its time.
    mover->StartKnockBack(0.5f, 2, Position() + Vector3(0, 0, 1));
    EXPECT_FALSE(mover->IsСontrolled());
    EXPECT_EQ(mover->DefaultSpeed(), Vector3(0, 0, -2));
    EXPECT_EQ(puppet.PinWeight(), 0.4f);
    const float z = Position().z;
    // At 60 frames a second 15 calls are 0.25 s, inside the 0.5 s stun. The 25 after them reach
    // 0.67 s, past its end, when the run speed 5 and the pin weight 0.7 are back.
    Run(15);
    EXPECT_LT(Position().z, z) << "driven backwards";
    EXPECT_FALSE(mover->IsСontrolled());
    Run(25);
    EXPECT_TRUE(mover->IsСontrolled());
    EXPECT_EQ(mover->DefaultSpeed(), Vector3(0, 0, 5));
    EXPECT_EQ(puppet.PinWeight(), 0.7f);

    // From behind: z > 0.2, the stun ends in the same step.
    mover->StartKnockBack(5, 2, Position() - Vector3(0, 0, 1));
    // One frame is enough although 5 s were asked for, and Move is not called, so the stun ends
    // without it.
    StepFrames(1);
    EXPECT_TRUE(mover->IsСontrolled());
    EXPECT_EQ(puppet.PinWeight(), 0.7f);
}

class StickInputTest : public LegacyFixture {
protected:
    StickInput& Load(bool isPlayer, float x = 0) {
        LoadLevel(R"({"id": "stick", "position": [)" + std::to_string(x) +
                  R"(, 0, 0], "components": [{"type": "StickInput", "fields": {"_isPlayer": )" +
                  (isPlayer ? "true" : "false") + R"(, "_maxXOffset": 6}}]})");
        return Get<StickInput>("stick");
    }
    engine::InputSystem& Input() { return GetEngine().GetService<engine::InputSystem>(); }
    // The release is only queued and arrives with the next step, so a tap moves time on by one
    // frame.
    void Tap() {
        Input().QueueMouseButton(0, true, {100, 100});
        StepFrames(1);
        Input().QueueMouseButton(0, false, {100, 100});
    }
    void Wait(float seconds) { StepSeconds(seconds); }
    /// Frames of the configured length, then one shorter frame: exactly `seconds` later.
    void WaitExactly(double seconds) {
        const double frame = GetEngine().Config().frameTime;
        // With frames of 1/60 s, a wait of 0.4933 s is 29 whole frames and a last step of 0.01 s.
        // The 1e-9 limit keeps a rounding leftover from becoming a step of its own.
        const int whole = static_cast<int>(seconds / frame);
        StepFrames(whole);
        if (const double rest = seconds - whole * frame; rest > 1e-9) {
            GetEngine().Step(rest);
        }
    }
};

TEST_F(StickInputTest, DoubleTapsWithinHalfASecondJumpForHalfASecond) {
    struct Case {
        const char* name;
        float gap;
        bool jumps;
    };
    for (const Case c : {Case{"0.5 s apart", 0.5f, true}, Case{"0.51 s apart", 0.51f, false}}) {
        SCOPED_TRACE(c.name);
        StickInput& stick = Load(true);
        Wait(1);
        Tap();  // pressed in the frame after the tap's queueing; so is the second one
        // The second Tap steps a frame before its press counts, so that frame is taken off here:
        // 0.5 - dt of waiting plus dt puts the presses 0.5 s apart.
        WaitExactly(c.gap - engine::Time::DeltaTime());
        Tap();
        EXPECT_EQ(stick.state.jump, c.jumps);
        if (c.jumps) {
            Wait(0.45f);
            EXPECT_TRUE(stick.state.jump);
            Wait(0.1f);
            EXPECT_FALSE(stick.state.jump) << "the request lasts half a second";
        } else {
            Wait(0.3f);
            Tap();  // the late tap began a new pair
            EXPECT_TRUE(stick.state.jump);
        }
        GetEngine().Scenes().UnloadSceneAsync("level.scene.json");
        StepFrames(2);
    }
}

// Taps go by fingers that went down: a second finger landing the frame after the first lifted, or
// in the frame it lifts, or a tap that lands and lifts within one frame, is a tap.
TEST_F(StickInputTest, ATapIsAFingerThatWentDownWhateverTheFingerCountDid) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<int, bool>>> frames;  // per frame: finger, down
    };
    // In the second case one finger is down both before and after the swap, and in the third none
    // is down when a frame ends, so comparing finger counts from frame to frame would miss the
    // taps.
    const Case cases[] = {
        {"landing the frame after a lift", {{{1, true}}, {{1, false}}, {{2, true}}}},
        {"landing in the frame of a lift", {{{1, true}}, {}, {{1, false}, {2, true}}}},
        {"landing and lifting within frames", {{{1, true}, {1, false}}, {}, {{2, true}, {2, false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StickInput& stick = Load(true);
        Wait(1);
        for (const auto& frame : c.frames) {
            for (const auto& [finger, down] : frame) {
                if (down) {
                    Input().QueueFingerDown(finger, {100, 100});
                } else {
                    Input().QueueFingerUp(finger, {100, 100});
                }
            }
            StepFrames(1);
        }
        EXPECT_TRUE(stick.state.jump);
        Input().QueueFingerUp(2, {100, 100});
        GetEngine().Scenes().UnloadSceneAsync("level.scene.json");
        StepFrames(2);
    }
}

TEST_F(StickInputTest, JumpButtonHoldsTheJumpAndTheStickAlwaysHeadsForward) {
    StickInput& stick = Load(true);
    Input().QueueKey(engine::Key::Space, true);
    StepFrames(3);
    EXPECT_TRUE(stick.state.jump);
    Input().QueueKey(engine::Key::Space, false);
    StepFrames(1);
    EXPECT_FALSE(stick.state.jump);
    EXPECT_EQ(stick.state.move, Vector3::Forward()) << "no stick: straight ahead at full speed";
    Input().QueueKey(engine::Key::LeftShift, true);
    StepFrames(1);
    EXPECT_NEAR(stick.state.move.Magnitude(), 0.5f, 1e-5f) << "shift walks";
}

TEST_F(StickInputTest, ComputerDrivenStickSteersBackIntoItsCorridor) {
    struct Case {
        float x;
        int expectedSign;  // of the steering; 0: either
    };
    for (const Case c : {Case{6, -1}, Case{-6, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.x);
        StickInput& stick = Load(false, c.x);
        bool sawLeft = false, sawRight = false;
        for (int i = 0; i < 40; ++i) {
            StepFrames(1);
            EXPECT_NEAR(stick.state.move.Magnitude(), 1, 1e-5f);
            EXPECT_GT(stick.state.move.z, 0.7f);
            sawLeft |= stick.state.move.x < 0;
            sawRight |= stick.state.move.x > 0;
        }
        // At x = 6, the corridor's edge, the sign is -1: within the 40 frames the stick has to
        // steer left and never right. At x = 0 both sides have to be seen.
        EXPECT_EQ(sawRight, c.expectedSign >= 0);
        EXPECT_EQ(sawLeft, c.expectedSign <= 0);
        GetEngine().Scenes().UnloadSceneAsync("level.scene.json");
        StepFrames(2);
    }
}

}  // namespace
}  // namespace legacy::testing
