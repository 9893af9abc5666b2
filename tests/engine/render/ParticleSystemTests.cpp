/*
 * Checks when particle systems emit, how their particles move, change and die, and how playing and
 * stopping spread to children. Tests build a system from a JSON snippet through Make, then step
 * time and compare counts or particle values with figures worked out from those fields. Lifetimes
 * are often set longer than the test, so that the count equals everything emitted so far.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonDocument.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderService.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

/// Particle systems are configured in content; tests set their fields through the reflected
/// field readers, like a scene file would.
class ParticleTest : public testing::EngineFixture {
protected:
    ParticleTest() { InstallRender(GetEngine()); }

    // Builds the object inactive, fills the component from the JSON and then activates it, so
    // start-up settings such as _playOnAwake are in place when it wakes. A JSON error fails the
    // test but does not end it.
    ParticleSystem& Make(const std::string& name, const std::string& fieldsJson,
                         GameObject* parent = nullptr) {
        GameObject& object = CreateObject(name, parent);
        object.SetActive(false);  // fields first, then Awake and OnEnable
        auto& system = object.AddComponent<ParticleSystem>();
        JsonDocument document;
        std::string error;
        EXPECT_TRUE(document.Parse(fieldsJson, "test", error)) << error;
        ReadContext context(GetEngine().Types(), &GetEngine().Assets(), GetEngine().Project(), "test");
        GetEngine().Types().Find<ParticleSystem>()->ReadFields(&system, document.Root(), context);
        object.SetActive(true);
        return system;
    }
};

TEST_F(ParticleTest, ABurstEmitsAtOnceAndParticlesDieAfterTheirLifetime) {
    ParticleSystem& burst = Make("Burst", R"({"_looping": false, "_duration": 1, "_rateOverTime": 0,
        "_startLifetime": 0.5, "_bursts": [{"_time": 0, "_count": 12}]})");
    EXPECT_TRUE(burst.IsPlaying());
    StepFrames(1);
    EXPECT_EQ(burst.ParticleCount(), 12);
    StepSeconds(0.5);
    EXPECT_EQ(burst.ParticleCount(), 0);
    // About 1.1 seconds have now passed, beyond the duration of 1, so the system that does not
    // loop has stopped by itself. With no particles left either, it is no longer alive.
    StepSeconds(0.6);
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_FALSE(burst.IsAlive());
}

TEST_F(ParticleTest, RateEmissionCountsOverTimeAndCanBeSwitchedOff) {
    ParticleSystem& stream = Make("Stream", R"({"_rateOverTime": 30, "_startLifetime": 10})");
    StepSeconds(1);
    EXPECT_NEAR(stream.ParticleCount(), 30, 1);
    // Switching emission off is not stopping: the system keeps playing, and the 30 particles,
    // which live 10 seconds, stay.
    stream.SetEmissionEnabled(false);
    StepSeconds(1);
    EXPECT_NEAR(stream.ParticleCount(), 30, 1);
    EXPECT_TRUE(stream.IsPlaying());
}

TEST_F(ParticleTest, ParticlesFlyFromTheConeFallWithGravityAndChangeOverTheirLife) {
    ParticleSystem& p = Make("Fountain", R"({"_playOnAwake": false, "_startSpeed": 4, "_coneAngle": 0,
        "_gravityModifier": 1, "_startLifetime": 2, "_startColor": [1, 0, 0, 1], "_colorOverLifetime": true,
        "_endColor": [1, 1, 1, 0], "_sizeOverLifetime": [[0, 1], [1, 0]], "_startSize": 2})");
    EXPECT_FALSE(p.IsPlaying());
    // Emit works on a system that is not playing, and the particle is still simulated, so exactly
    // one exists.
    p.Emit(1);
    StepSeconds(1);
    ASSERT_EQ(p.ParticleCount(), 1);
    const Particle& particle = p.Particles()[0];
    // A cone angle of 0 sends the particle straight up at 4, and one second of gravity leaves 4 -
    // 9.81 = -5.81.
    EXPECT_NEAR(particle.velocity.y, 4 - 9.81f, 0.01);
    EXPECT_NEAR(particle.position.x, 0, 1e-4);
    // At half of the 2 second life the size curve gives 0.5, times the start size 2.
    EXPECT_NEAR(particle.size, 1, 0.02);
    EXPECT_NEAR(particle.color.a, 0.5f, 0.01);
    // The colour over lifetime multiplies the start colour: red's green part is 0 and stays 0,
    // where a blend from start to end colour would give 0.5.
    EXPECT_NEAR(particle.color.g, 0, 1e-6);
}

TEST_F(ParticleTest, PlayAndStopReachTheChildrenUnlessAskedNot) {
    ParticleSystem& parent = Make("Parent", R"({"_playOnAwake": false, "_rateOverTime": 20})");
    ParticleSystem& child =
        Make("Child", R"({"_playOnAwake": false, "_rateOverTime": 20})", &parent.GetGameObject());
    parent.Play(false);
    EXPECT_FALSE(child.IsPlaying());
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    StepSeconds(0.5);
    // The first argument includes the children, the second removes live particles. Without removal
    // the child is stopped yet still alive.
    parent.Stop(true, false);
    EXPECT_FALSE(parent.IsPlaying());
    EXPECT_FALSE(child.IsPlaying());
    EXPECT_GT(child.ParticleCount(), 0);  // they fade out on their own
    EXPECT_TRUE(child.IsAlive());
    parent.Stop(true, true);
    EXPECT_EQ(child.ParticleCount(), 0);
}

TEST_F(ParticleTest, LoopingCyclesRepeatTheirBursts) {
    ParticleSystem& p = Make("Loop", R"({"_duration": 0.5, "_rateOverTime": 0, "_startLifetime": 10,
        "_bursts": [{"_time": 0.1, "_count": 3}]})");
    // Cycles start at 0, 0.5 and 1, so bursts fall at 0.1, 0.6 and 1.1 seconds: 3 * 3 = 9. The
    // next is due at 1.6, after the check.
    StepSeconds(1.45);
    EXPECT_EQ(p.ParticleCount(), 9);
}

TEST_F(ParticleTest, TheParticleCapHolds) {
    ParticleSystem& p = Make("Capped", R"({"_maxParticles": 5, "_rateOverTime": 0, "_playOnAwake": false})");
    // Emission beyond the cap is dropped, and the count is right at once, without a frame step.
    p.Emit(50);
    EXPECT_EQ(p.ParticleCount(), 5);
}

}  // namespace
}  // namespace engine
