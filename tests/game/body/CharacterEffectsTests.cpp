/*
 * Checks when the character's particle effects start, pause and resume, using a small prefab
 * written for the test. Each particle system in it emits nothing but a burst of 5 at the start of
 * its cycle, so the particle count tells a resumed effect from a restarted one. The fixture writes
 * the prefab, spawns it and keeps pointers to its systems; the tests then call the effects
 * component and step frames before counting.
 */
#include "engine/render/ParticleSystem.h"
#include "game/body/CharacterEffects.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

// Every system bursts when it (re)starts its cycle, so a restart shows in the particle count.
constexpr const char* Burst =
    R"("engine.ParticleSystem", "fields": {"_playOnAwake": false, "_rateOverTime": 0,
    "_duration": 10, "_startLifetime": 100, "_bursts": [{"_time": 0, "_count": 5}]})";

class CharacterEffectsTest : public GameContentFixture {
protected:
    // Uses the scratch content folder because the prefab is generated here and not taken from the
    // game's content.
    CharacterEffectsTest() : GameContentFixture(ContentFolder::Scratch) {
        // Burst is only the inside of a component entry, so the braces and the "type" key are put
        // around it here.
        const std::string system = std::string(R"({"type": )") + Burst + "}";
        // Stars is left out of the references on purpose: it sits under Punch and can only start
        // through its parent.
        Write("fx.prefab.json", R"({"object": {"id": "fx", "name": "Fx", "components": [
            {"type": "Rework.CharacterEffects", "fields": {"_punchFx": {"ref": "fx/Punch"},
             "_pushFx": {"ref": "fx/Push"}, "_stepsFx": {"ref": "fx/Steps"}, "_stepsAudio": {"ref": "fx"}}}],
          "children": [
            {"name": "Punch", "components": [)" +
                                    system + R"(], "children": [{"name": "Stars", "components": [)" + system +
                                    R"(]}]},
            {"name": "Push", "components": [)" +
                                    system + R"(]},
            {"name": "Steps", "components": [)" +
                                    system + R"(]}]}})");
        engine::GameObject& fx = Spawn("fx.prefab.json");
        effects = fx.GetComponent<CharacterEffects>();
        punch = fx.FindChild("Punch")->GetComponent<engine::ParticleSystem>();
        stars = fx.FindChild("Punch/Stars")->GetComponent<engine::ParticleSystem>();
        push = fx.FindChild("Push")->GetComponent<engine::ParticleSystem>();
        steps = fx.FindChild("Steps")->GetComponent<engine::ParticleSystem>();
    }

    CharacterEffects* effects = nullptr;
    engine::ParticleSystem* punch = nullptr;
    engine::ParticleSystem* stars = nullptr;
    engine::ParticleSystem* push = nullptr;
    engine::ParticleSystem* steps = nullptr;
};

TEST_F(CharacterEffectsTest, StepsCalledEveryFrameStartOnceAndKeepEmitting) {
    // PlaySteps is called 30 times, as a running character would do each frame. Particles last 100
    // seconds, so none expires and the count stays exactly 5.
    for (int frame = 0; frame < 30; ++frame) {
        effects->PlaySteps();
        StepFrames(1);
    }
    EXPECT_TRUE(steps->IsPlaying());
    EXPECT_TRUE(steps->EmissionEnabled());
    EXPECT_EQ(steps->ParticleCount(), 5) << "one start, one burst";

    // Stopping only turns emission off. The system goes on playing, which lets the next PlaySteps
    // resume it without a second burst.
    effects->StopSteps();
    EXPECT_FALSE(steps->EmissionEnabled());
    EXPECT_TRUE(steps->IsPlaying()) << "the effect keeps running";
    StepFrames(5);
    EXPECT_EQ(steps->ParticleCount(), 5) << "emitted particles live on";
    effects->PlaySteps();
    StepFrames(5);
    EXPECT_TRUE(steps->EmissionEnabled());
    EXPECT_EQ(steps->ParticleCount(), 5) << "resumed, not restarted";
}

TEST_F(CharacterEffectsTest, StoppingStepsThatNeverStartedChangesNothingVisible) {
    // StopSteps must not start the system as a side effect of touching its emission.
    effects->StopSteps();
    StepFrames(10);
    EXPECT_FALSE(steps->IsPlaying());
    EXPECT_EQ(steps->ParticleCount(), 0);
}

TEST_F(CharacterEffectsTest, PunchAndPushStartTheirEffectsWithTheirChildren) {
    effects->PlayPunch();
    // Frames are stepped before looking, so the effects have been simulated and not merely asked
    // to play.
    StepFrames(2);
    EXPECT_TRUE(punch->IsPlaying());
    EXPECT_TRUE(stars->IsPlaying());
    EXPECT_FALSE(push->IsPlaying());
    effects->PlayPush();
    StepFrames(2);
    EXPECT_EQ(push->ParticleCount(), 5);
    // Neither call may touch the steps effect.
    EXPECT_FALSE(steps->IsPlaying());
}

}  // namespace
}  // namespace Rework::testing
