#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/platform/Haptics.h"
#include "tests/support/EngineFixture.h"

namespace {

class HapticsTests : public engine::testing::EngineFixture {};

TEST_F(HapticsTests, EveryPulseIsRecordedInOrderWithItsFrameAndLogged) {
    using engine::HapticKind;
    engine::Haptics::LightImpact();
    StepFrames(2);
    engine::Haptics::Play(HapticKind::Failure,
                          {.vibrationFallback = true, .controllerRumble = true, .controllerId = 3});
    engine::Haptics::Success();

    const auto& pulses = engine::Haptics::Pulses();
    ASSERT_EQ(pulses.size(), 3u);
    EXPECT_EQ(pulses[0].kind, HapticKind::LightImpact);
    EXPECT_EQ(pulses[0].frame, 0u);
    EXPECT_FALSE(pulses[0].options.controllerRumble);
    EXPECT_EQ(pulses[0].options.controllerId, -1);
    EXPECT_EQ(pulses[1].kind, HapticKind::Failure);
    EXPECT_EQ(pulses[1].frame, 2u);
    EXPECT_TRUE(pulses[1].options.vibrationFallback);
    EXPECT_EQ(pulses[1].options.controllerId, 3);
    EXPECT_EQ(pulses[2].kind, HapticKind::Success);

    EXPECT_TRUE(Logged().Contains("Haptic pulse: light impact"));
    EXPECT_TRUE(Logged().Contains("Haptic pulse: failure"));
    EXPECT_TRUE(Logged().Contains("Haptic pulse: success"));
}

TEST(HapticsWithoutEngineTests, ACallWithoutARunningEngineIsAClearError) {
    EXPECT_THROW(engine::Haptics::Success(), engine::InvalidOperationError);
}

}  // namespace
