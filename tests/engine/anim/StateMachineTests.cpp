/*
 * Writes animator controllers as JSON, builds an Animator from each, steps simulated time and
 * checks which state it is in and where the pose's bone stands. The clips hold constant values, so
 * the bone's X tells which clip plays or how far two are blended. Parameters are set before frames
 * are stepped, because transitions are taken while stepping; Play is the exception and shows at
 * once.
 */
#include <functional>

#include "tests/engine/anim/AnimFixture.h"

namespace engine::testing {
namespace {

class StateMachineTest : public AnimFixture {
protected:
    // The clip values double as labels for the pose: BoneX reads 0 under a, 2 under c and 3 under
    // once. Changing one means changing the bone positions the tests expect.
    StateMachineTest() {
        Write("a.clip.json", ConstClip(0));
        Write("b.clip.json", ConstClip(1));
        Write("c.clip.json", ConstClip(2));
        Write("once.clip.json", ConstClip(3, 1, false));
    }

    // Gives a bare JSON member, not a whole document, so callers wrap it in braces and add a comma
    // before the next member.
    static std::string Parameters() {
        return R"("parameters": [{"name": "f", "type": "float"}, {"name": "i", "type": "int"},
                                  {"name": "b", "type": "bool"}, {"name": "t", "type": "trigger"}])";
    }

    /// States A, B, C (loops) and Once (plays once); `transitions` and `anyState` as given.
    void WriteController(const std::string& path, const std::string& transitions,
                         const std::string& anyState = "[]", const std::string& defaultState = "A") {
        // The transition texts are pasted in as they are and must be complete JSON arrays, "[]"
        // for none, while defaultState is a bare name that gets its quotes here.
        Write(path,
              "{" + Parameters() + R"(, "layers": [{"name": "Base", "defaultState": ")" + defaultState +
                  R"(", "states": [{"name": "A", "clip": "a.clip.json"}, {"name": "B", "clip": "b.clip.json"},
                                         {"name": "C", "clip": "c.clip.json"}, {"name": "Once", "clip": "once.clip.json"}],
                        "transitions": )" +
                  transitions + R"(, "anyState": )" + anyState + "}]}");
    }

    static bool In(const Animator& animator, const char* state, int layer = 0) {
        return animator.GetCurrentAnimatorStateInfo(layer).IsName(state);
    }
};

TEST_F(StateMachineTest, ConditionsOfEachKindGateTheTransition) {
    // `value` is written into the controller as the threshold, `set` acts on the animator before
    // it steps, and `transitions` says whether B must be reached.
    struct Case {
        const char* parameter;
        const char* mode;
        float value;
        std::function<void(Animator&)> set;
        bool transitions;
    };
    // Rows that set a number exactly to its threshold pin the comparisons as strict: 0.5 is
    // neither greater nor less than 0.5. The -2 row checks that equals minds the sign, and the
    // last row that a trigger starts unset.
    const std::vector<Case> cases = {
        {"b", "if", 0, [](Animator& a) { a.SetBool("b", true); }, true},
        {"b", "if", 0, [](Animator& a) { a.SetBool("b", false); }, false},
        {"b", "ifNot", 0, [](Animator& a) { a.SetBool("b", false); }, true},
        {"b", "ifNot", 0, [](Animator& a) { a.SetBool("b", true); }, false},
        {"f", "greater", 0.5f, [](Animator& a) { a.SetFloat("f", 0.6f); }, true},
        {"f", "greater", 0.5f, [](Animator& a) { a.SetFloat("f", 0.5f); }, false},
        {"f", "less", 0.5f, [](Animator& a) { a.SetFloat("f", 0.4f); }, true},
        {"f", "less", 0.5f, [](Animator& a) { a.SetFloat("f", 0.5f); }, false},
        {"i", "greater", 2, [](Animator& a) { a.SetInteger("i", 3); }, true},
        {"i", "less", 2, [](Animator& a) { a.SetInteger("i", 2); }, false},
        {"i", "equals", 2, [](Animator& a) { a.SetInteger("i", 2); }, true},
        {"i", "equals", 2, [](Animator& a) { a.SetInteger("i", -2); }, false},
        {"i", "notEqual", 2, [](Animator& a) { a.SetInteger("i", 3); }, true},
        {"i", "notEqual", 2, [](Animator& a) { a.SetInteger("i", 2); }, false},
        {"t", "if", 0, [](Animator& a) { a.SetTrigger("t"); }, true},
        {"t", "if", 0, [](Animator&) {}, false},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        const std::string path = "cond" + std::to_string(n) + ".controller.json";
        WriteController(path, std::string(R"([{"from": "A", "to": "B", "conditions": [{"parameter": ")") +
                                  c.parameter + R"(", "mode": ")" + c.mode + R"(", "value": )" +
                                  std::to_string(c.value) + "}]}]");
        Animator& animator = MakeAnimator(path);
        c.set(animator);
        StepFrames(2);
        EXPECT_EQ(In(animator, "B"), c.transitions) << c.parameter << " " << c.mode << " (case " << n << ")";
    }
}

TEST_F(StateMachineTest, ExitTimeWaitsForTheNormalisedTimeAndRecursOnLoops) {
    // The clips run one second per loop, so normalised times equal seconds spent in the state. The
    // last two transitions have no conditions and go on exit time alone.
    WriteController(
        "exit.controller.json",
        R"([{"from": "A", "to": "B", "exitTime": 0.75, "conditions": [{"parameter": "b", "mode": "if"}]},
                        {"from": "B", "to": "Once", "exitTime": 0.5},
                        {"from": "Once", "to": "C", "exitTime": 1.0}])");
    Animator& animator = MakeAnimator("exit.controller.json");
    StepSeconds(0.7);
    animator.SetBool("b", true);
    EXPECT_TRUE(In(animator, "A"));
    StepSeconds(0.1);  // passes 0.75 of the first loop
    EXPECT_TRUE(In(animator, "B"));

    // B -> Once at half of B, Once -> C only at its end.
    StepSeconds(0.55);
    EXPECT_TRUE(In(animator, "Once"));
    // Once is at most about 0.1 in when this starts, so 0.8 more leaves it short of its end and
    // the next 0.15 takes it past 1.0.
    StepSeconds(0.8);
    EXPECT_TRUE(In(animator, "Once"));
    StepSeconds(0.15);
    EXPECT_TRUE(In(animator, "C"));

    // A looping state whose exit time is below 1 leaves in a later loop once the condition holds.
    WriteController("late.controller.json", R"([{"from": "A", "to": "B", "exitTime": 0.25,
                                                 "conditions": [{"parameter": "b", "mode": "if"}]}])");
    Animator& late = MakeAnimator("late.controller.json");
    StepSeconds(0.5);
    late.SetBool("b", true);
    // This brings A to about 1.0, the start of its second loop. The exit time comes round again at
    // 1.25, which the 0.3 below passes.
    StepSeconds(0.5);
    EXPECT_TRUE(In(late, "A")) << "0.25 of this loop has passed already";
    StepSeconds(0.3);
    EXPECT_TRUE(In(late, "B"));
}

TEST_F(StateMachineTest, TheTransitionThatUsesATriggerConsumesIt) {
    WriteController("trigger.controller.json",
                    R"([{"from": "A", "to": "B", "conditions": [{"parameter": "t"}]},
                        {"from": "B", "to": "A", "conditions": [{"parameter": "t"}]},
                        {"from": "C", "to": "A", "conditions": [{"parameter": "b"}]}])");
    Animator& animator = MakeAnimator("trigger.controller.json");
    animator.SetTrigger("t");
    StepFrames(1);
    EXPECT_TRUE(In(animator, "B"));
    EXPECT_FALSE(animator.GetTrigger("t"));
    // Three is odd: a trigger left set would go from B to A, B and A, and the check would see A.
    StepFrames(3);
    EXPECT_TRUE(In(animator, "B")) << "one trigger moves one step, not back again";

    // A trigger no transition uses stays set until one does, or until it is reset.
    animator.Play("C");
    animator.SetTrigger("t");
    StepFrames(3);
    EXPECT_TRUE(In(animator, "C"));
    animator.SetBool("b", true);
    StepFrames(1);  // C -> A, and the waiting trigger takes A -> B
    StepFrames(1);
    EXPECT_TRUE(In(animator, "B"));

    animator.SetBool("b", false);
    animator.SetTrigger("t");
    animator.ResetTrigger("t");
    StepFrames(3);
    EXPECT_TRUE(In(animator, "B"));
}

TEST_F(StateMachineTest, AnyStateTransitionsLeaveEveryStateButDoNotRestartTheirTarget) {
    WriteController("any.controller.json",
                    R"([{"from": "C", "to": "A", "conditions": [{"parameter": "b", "mode": "ifNot"}]}])",
                    R"([{"to": "C", "conditions": [{"parameter": "b"}]},
                        {"to": "Once", "conditions": [{"parameter": "t"}], "canTransitionToSelf": true}])");
    Animator& animator = MakeAnimator("any.controller.json");
    // b stays true, so the any-state transition to C matches again in each later frame, now from C
    // itself. Without canTransitionToSelf it is not taken; a restart per frame would hold the time
    // near 0 instead of about 0.5.
    animator.SetBool("b", true);
    StepFrames(1);
    EXPECT_TRUE(In(animator, "C"));
    StepSeconds(0.5);
    EXPECT_GT(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.45f) << "C kept playing";

    // b has to be false before the jump to B, or the any-state transition would pull B back to C
    // on the next frame.
    animator.SetBool("b", false);
    animator.Play("B");
    StepFrames(2);
    EXPECT_TRUE(In(animator, "B"));
    animator.SetTrigger("t");
    StepSeconds(0.5);
    // The first trigger has Once about half way through by now, so a time below 0.1 after the
    // second can only come from a restart.
    animator.SetTrigger("t");
    StepFrames(1);
    EXPECT_TRUE(In(animator, "Once"));
    EXPECT_LT(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f) << "restarted through itself";
}

TEST_F(StateMachineTest, PlayJumpsAtOnceWithoutCrossFadeWhateverTheParameters) {
    WriteController("play.controller.json",
                    R"([{"from": "A", "to": "B", "duration": 0.5, "conditions": [{"parameter": "b"}]},
                        {"from": "C", "to": "A", "duration": 0.5, "conditions": [{"parameter": "b"}]}])");
    Animator& animator = MakeAnimator("play.controller.json");
    animator.SetBool("b", true);
    StepFrames(2);
    ASSERT_TRUE(animator.IsInTransition(0));

    animator.Play("Once");
    // No frame is stepped between Play and these checks, so state, fade and time must already have
    // changed inside the call.
    EXPECT_TRUE(In(animator, "Once"));
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    StepFrames(1);
    EXPECT_FLOAT_EQ(BoneX(animator), 3) << "the pose is Once's alone, nothing fades";

    animator.Play("Missing");
    EXPECT_TRUE(In(animator, "Once"));
    EXPECT_TRUE(Logged().Contains("Play: no state", LogLevel::Warning));
}

TEST_F(StateMachineTest, CrossFadesBlendThePoseOverTheDuration) {
    WriteController("fade.controller.json",
                    R"([{"from": "A", "to": "C", "duration": 0.5, "conditions": [{"parameter": "b"}]}])");
    Animator& animator = MakeAnimator("fade.controller.json");
    StepFrames(1);
    animator.SetBool("b", true);
    StepFrames(1);  // the fade starts
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_TRUE(animator.GetNextAnimatorStateInfo(0).IsName("C"));
    // Half of the 0.5 second fade gives equal weights: 0 * 0.5 + 2 * 0.5 = 1. The tolerance takes
    // in the frame on which the fade began.
    StepSeconds(0.25);
    EXPECT_NEAR(BoneX(animator), 1.0f, 0.05f) << "half way from 0 to 2";
    StepSeconds(0.3);
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_TRUE(In(animator, "C"));
    EXPECT_FLOAT_EQ(BoneX(animator), 2);
}

TEST_F(StateMachineTest, LayersFindStatesByNameAndOverrideByWeight) {
    // Neither layer names a default state, so each starts in the first one listed: A in Base and
    // Empty in Top.
    Write("layers.controller.json", "{" + Parameters() + R"(, "layers": [
        {"name": "Base", "states": [{"name": "A", "clip": "a.clip.json"}, {"name": "B", "clip": "b.clip.json"}]},
        {"name": "Top", "weight": 0.5, "states": [{"name": "Empty"}, {"name": "Wave", "clip": "c.clip.json"}]}]})");
    Animator& animator = MakeAnimator("layers.controller.json");
    EXPECT_EQ(animator.FindLayerOfState(Animator::StringToHash("Wave")), 1);
    EXPECT_EQ(animator.FindLayerOfState(Animator::StringToHash("B")), 0);

    StepFrames(1);
    EXPECT_FLOAT_EQ(BoneX(animator), 0) << "an empty state leaves the layers below alone";
    animator.Play("Wave");
    EXPECT_TRUE(In(animator, "Wave", 1));
    EXPECT_TRUE(In(animator, "A", 0));
    StepFrames(1);
    EXPECT_FLOAT_EQ(BoneX(animator), 1) << "half of Wave's 2 over Base's 0";
    animator.SetLayerWeight(1, 1);
    StepFrames(1);
    EXPECT_FLOAT_EQ(BoneX(animator), 2);
}

TEST_F(StateMachineTest, UpdateModesChooseTheClock) {
    Write("plain.controller.json",
          "{" + Parameters() + R"(, "layers": [{"states": [{"name": "A", "clip": "a.clip.json"}]}]})");
    Animator& normal = MakeAnimator("plain.controller.json");
    Animator& unscaled = MakeAnimator("plain.controller.json");
    Animator& physics = MakeAnimator("plain.controller.json");
    unscaled.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    physics.SetUpdateMode(AnimatorUpdateMode::AnimatePhysics);

    StepSeconds(0.5);
    EXPECT_NEAR(normal.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    EXPECT_NEAR(unscaled.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    // The physics clock moves only in whole fixed steps, so it may trail by up to one; 0.021
    // covers a step of 0.02.
    EXPECT_NEAR(physics.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.021f) << "whole physics steps";

    // Scale 0 stops the scaled and the physics clocks, so those two stay where they were. The
    // unscaled one goes on from 0.5 to 1.0, which also shows that normalizedTime does not wrap
    // when a loop ends.
    Time::SetTimeScale(0);
    StepSeconds(0.5);
    EXPECT_NEAR(normal.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    EXPECT_NEAR(unscaled.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-3f);
    EXPECT_NEAR(physics.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.021f);
}

TEST_F(StateMachineTest, UnknownParametersWarnOnceAndChangeNothing) {
    WriteController("warn.controller.json", "[]");
    Animator& animator = MakeAnimator("warn.controller.json");
    animator.SetBool("nope", true);
    animator.SetBool("nope", true);
    // The wrong type counts as a separate problem: the repeated "nope" gives one warning and this
    // call the second, and b keeps its value.
    animator.SetFloat("b", 1);  // a bool, not a float
    EXPECT_FALSE(animator.GetBool("b"));
    int warnings = 0;
    for (const LogLine& line : Logged().Lines()) {
        warnings += line.level == LogLevel::Warning ? 1 : 0;
    }
    EXPECT_EQ(warnings, 2);
}

}  // namespace
}  // namespace engine::testing
