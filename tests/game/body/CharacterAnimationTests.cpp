/*
 * Drives the racer prefab's animator through the CharacterAnimator facade and checks two things:
 * which parameters each call writes, in which order, and which state layer 0 ends up in. The
 * fixture spawns the racer and records each parameter write it hears, so a test calls the facade,
 * steps simulated time where a transition needs it, then asks for the state by name. The gallery
 * test at the end uses no facade: it loads a scene and samples ten animators frame by frame.
 */
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "game/body/AnimatorParameters.h"
#include "game/body/CharacterAnimator.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

/// The racer model from the game's content, with its animator's parameter writes recorded.
class CharacterAnimationTest : public GameContentFixture {
protected:
    // Members initialise in declaration order, so `racer` must stay declared before `facade` and
    // `animator`, which are looked up on it.
    CharacterAnimationTest()
        : racer(Spawn("prefabs/racer.prefab.json")),
          facade(*racer.GetComponent<CharacterAnimator>()),
          animator(*racer.GetComponent<engine::Animator>()) {
        // Subscribed after the spawn, so writes made while the prefab loads are not in `written`.
        animator.ParameterWritten.Add([this](int hash) { written.push_back(hash); });
    }

    bool In(const char* state) const { return animator.GetCurrentAnimatorStateInfo(0).IsName(state); }

    engine::GameObject& racer;
    CharacterAnimator& facade;
    engine::Animator& animator;
    // Parameter hashes in the order they were written; it keeps growing until a test clears it.
    std::vector<int> written;
};

TEST_F(CharacterAnimationTest, TheRacerControllerHoldsEveryNameTheCodeWrites) {
    using Type = engine::AnimatorParameterType;
    const auto& controller = *animator.Controller();
    const std::vector<std::pair<int, Type>> parameters = {
        {AnimatorParameters::IsIdle, Type::Bool},     {AnimatorParameters::GetUp, Type::Trigger},
        {AnimatorParameters::Jump, Type::Trigger},    {AnimatorParameters::IsFall, Type::Bool},
        {AnimatorParameters::IsGrounded, Type::Bool}, {AnimatorParameters::IsStunned, Type::Bool},
        {AnimatorParameters::RunIndex, Type::Int},    {AnimatorParameters::GetUpIndex, Type::Int}};
    for (const auto& [hash, type] : parameters) {
        const int index = controller.FindParameter(hash);
        // ASSERT ends the test on a negative index, which would otherwise turn into a huge one in
        // the cast below.
        ASSERT_GE(index, 0) << hash;
        EXPECT_EQ(controller.Parameters()[static_cast<std::size_t>(index)].type, type)
            << controller.Parameters()[static_cast<std::size_t>(index)].name;
    }
    // The loop above would still pass if these two constants were swapped, since both are Bool
    // parameters of the controller. Hashing the text ties each one to its own name.
    EXPECT_EQ(AnimatorParameters::IsGrounded, engine::Animator::StringToHash("isGrounded"));
    EXPECT_EQ(AnimatorParameters::IsStunned, engine::Animator::StringToHash("isStunned"));
    EXPECT_EQ(animator.FindLayerOfState(AnimatorParameters::VictoryAnimation), 0);
    EXPECT_EQ(animator.FindLayerOfState(AnimatorParameters::DefeatStart), 0);
}

TEST_F(CharacterAnimationTest, GetUpAndJumpWriteInTheirOrder) {
    // No time is stepped in this test, so the animator has had no update in which to consume a
    // trigger or change state, and the values read are just what the calls wrote.
    facade.PlayGetUp();
    EXPECT_EQ(written, (std::vector<int>{AnimatorParameters::IsFall, AnimatorParameters::GetUp,
                                         AnimatorParameters::IsIdle}));
    // It never fell: the trigger is still set and the character is idle.
    EXPECT_TRUE(animator.GetTrigger(AnimatorParameters::GetUp));
    EXPECT_TRUE(animator.GetBool(AnimatorParameters::IsIdle));
    EXPECT_FALSE(animator.GetBool(AnimatorParameters::IsFall));

    // Dropped so that the next comparison sees only the writes of PlayJump.
    written.clear();
    facade.PlayJump();
    EXPECT_EQ(written, (std::vector<int>{AnimatorParameters::IsGrounded, AnimatorParameters::Jump}));
    EXPECT_FALSE(animator.GetBool(AnimatorParameters::IsGrounded));
}

TEST_F(CharacterAnimationTest, EachOperationDrivesTheRacerThroughItsStates) {
    StepSeconds(0.2);
    facade.PlayRun();
    StepSeconds(0.2);
    EXPECT_TRUE(In("Run"));
    facade.PlayJump();
    StepSeconds(0.2);
    EXPECT_TRUE(In("Jump"));
    // Half a second after the jump in total, and still no landing has been reported.
    StepSeconds(0.3);
    EXPECT_TRUE(In("Jump")) << "stays airborne until it lands";
    facade.PlayLanding();
    StepSeconds(0.2);
    EXPECT_TRUE(In("Land"));
    // No call is made here: the landing goes back to running by itself.
    StepSeconds(0.5);
    EXPECT_TRUE(In("Run"));
    facade.PlayStun();
    StepSeconds(0.2);
    EXPECT_TRUE(In("Stun"));
    facade.StopStun();
    facade.PlayIdle();
    StepSeconds(0.3);
    EXPECT_TRUE(In("Idle"));
    facade.PlayFall();
    StepSeconds(0.2);
    EXPECT_TRUE(In("Fall"));
}

TEST_F(CharacterAnimationTest, WinAndLoseJumpStraightToTheirStatesWhateverTheBools) {
    // The three calls come without a step between them, so their parameters are all set when the
    // animator next updates. The ASSERT below shows that the fall wins over the stun and the run.
    facade.PlayFall();
    facade.PlayStun();
    facade.PlayRun();
    StepSeconds(0.3);
    ASSERT_TRUE(In("Fall"));

    facade.PlayWin();
    // Checked without stepping: the state changes inside the call, with no blend from the fall.
    EXPECT_TRUE(In("VictoryAnimation"));
    EXPECT_FALSE(animator.IsInTransition(0));
    StepSeconds(2);
    EXPECT_TRUE(In("VictoryAnimation")) << "a fallen, stunned runner still celebrates";

    facade.PlayLose();
    EXPECT_TRUE(In("DefeatStart"));
    // DefeatStart leads on to Defeat by itself within this time.
    StepSeconds(1.5);
    EXPECT_TRUE(In("Defeat"));
}

TEST_F(CharacterAnimationTest, TheGetUpClipRaisesGetUpOnceWhenTheCharacterStands) {
    int raised = 0;
    // Starts below the range of a clip position, so an event that never came would also fail the
    // check against 0.8.
    float raisedAt = -1;
    facade.Events()->GetUp.Add([&] {
        ++raised;
        raisedAt = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
    });
    facade.PlayFall();
    StepSeconds(1);
    // Lying for a second raises nothing; the event belongs to the get-up clip.
    EXPECT_EQ(raised, 0);
    facade.PlayGetUp();
    StepSeconds(3);
    EXPECT_EQ(raised, 1);
    EXPECT_GT(raisedAt, 0.8f) << "late in the clip, when it stands";
    EXPECT_TRUE(In("Idle"));

    // No subscriber: the event does nothing.
    facade.Events()->GetUp.Clear();
    facade.Events()->GetUped();
    EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace Rework::testing

namespace Rework::testing {
namespace {

class GalleryTest : public GameContentFixture {};

TEST_F(GalleryTest, EverySkinStandsInARowCyclingThroughTheRacerStates) {
    auto load = GetEngine().Scenes().LoadSceneAsync("scenes/demo/gallery.scene.json");
    // The wait is bounded, so a load that never finishes fails at the ASSERT below instead of
    // hanging the test.
    for (int i = 0; i < 10 && !load->IsDone(); ++i) {
        StepFrames(1);
    }
    ASSERT_TRUE(load->IsDone());
    auto animators = GetEngine().Scenes().FindAll<engine::Animator>();
    ASSERT_EQ(animators.size(), 10u);
    const std::vector<const char*> states = {
        "Idle", "Run", "Jump", "Land", "Fall", "GetUp", "Stun", "VictoryAnimation", "DefeatStart", "Defeat"};
    std::vector<std::set<std::string>> seen(animators.size());
    // 2400 frames, sampled after each one so that a short state is not stepped over. The sets drop
    // repeats, so a racer reaches the full size of ten only if it was seen in every listed state.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        StepFrames(1);
        for (std::size_t i = 0; i < animators.size(); ++i) {
            for (const char* state : states) {
                if (animators[i]->GetCurrentAnimatorStateInfo(0).IsName(state)) {
                    seen[i].insert(state);
                }
            }
        }
    }
    for (std::size_t i = 0; i < animators.size(); ++i) {
        EXPECT_EQ(seen[i].size(), states.size()) << animators[i]->GetGameObject().Path();
        // Ties the order of FindAll to the skins: the animator at index 3 must have an active
        // Skin3Head under its head bone.
        const engine::GameObject* head = animators[i]->GetGameObject().FindChild(
            "Hips/Spine/Chest/Neck/Head/Skin" + std::to_string(i) + "Head");
        ASSERT_NE(head, nullptr);
        EXPECT_TRUE(head->ActiveSelf()) << "racer " << i << " wears skin " << i;
    }
    EXPECT_EQ(Logged().Errors(), "");
}

}  // namespace
}  // namespace Rework::testing
