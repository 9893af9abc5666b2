/*
 * Feeds made-up frame times to AutoQuality and checks which step of its quality ladder it settles
 * on. Nothing is rendered: a test passes durations to ReportFrame, directly or through Feed, and
 * reads back Step, StepCount or Current. Step 0 is the ceiling and higher numbers are cheaper. The
 * order of feeds matters, because each tuner carries its step and its raise wait from one feed to
 * the next.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "engine/render/AutoQuality.h"

namespace {

using engine::AutoQuality;
using engine::GraphicsQuality;

constexpr double Slow = 1.0 / 20;
constexpr double Fast = 1.0 / 60;

// Reports `count` frames of `seconds`; the number of step changes.
int Feed(AutoQuality& quality, int count, double seconds) {
    // Counts changes in either direction, so a result of 1 does not tell a drop from a raise;
    // callers read Step() for that.
    int changes = 0;
    for (int i = 0; i < count; ++i) {
        changes += quality.ReportFrame(seconds) ? 1 : 0;
    }
    return changes;
}

TEST(AutoQuality, LaddersFallFromTheCeilingAndNeverRiseAboveIt) {
    for (const GraphicsQuality& ceiling : {GraphicsQuality::High(), GraphicsQuality::Low()}) {
        const auto steps = AutoQuality::Ladder(ceiling);
        ASSERT_GE(steps.size(), 3u);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const GraphicsQuality& q = steps[i];
            EXPECT_LE(q.renderScale, ceiling.renderScale);
            EXPECT_LE(q.shadows, ceiling.shadows);
            EXPECT_GE(q.particleStride, ceiling.particleStride);
            if (i > 0) {  // each step draws no more than the one above it
                // Step 0 has nothing above it and is compared with the ceiling alone. The final
                // inequality leaves out particleStride, so a step that differed from its neighbour
                // in nothing else would fail here.
                const GraphicsQuality& above = steps[i - 1];
                EXPECT_LE(q.renderScale, above.renderScale);
                EXPECT_LE(q.msaaSamples, above.msaaSamples);
                EXPECT_LE(q.shadowMapSize, above.shadowMapSize);
                EXPECT_GE(q.shadowInterval, above.shadowInterval);
                EXPECT_LE(q.shadows, above.shadows);
                EXPECT_NE(
                    std::tie(q.renderScale, q.msaaSamples, q.shadowMapSize, q.shadowInterval, q.shadows),
                    std::tie(above.renderScale, above.msaaSamples, above.shadowMapSize, above.shadowInterval,
                             above.shadows));
            }
        }
    }
    EXPECT_EQ(AutoQuality::Ladder(GraphicsQuality::High()).front().msaaSamples, 4);
    EXPECT_LT(AutoQuality::Ladder(GraphicsQuality::High()).back().renderScale, 0.6f);
}

TEST(AutoQuality, SlowWindowsStepDownToTheBottomAndFastOnesBackUp) {
    AutoQuality::Tuning tuning;
    AutoQuality quality(tuning);
    const int steps = quality.StepCount();
    // One slow window at a time lowers one step; the bottom holds.
    for (int step = 1; step < steps; ++step) {
        // Exactly one window per pass: a longer feed could drop two steps and break the count of
        // 1.
        EXPECT_EQ(Feed(quality, tuning.windowFrames, Slow), 1);
        EXPECT_EQ(quality.Step(), step);
    }
    EXPECT_EQ(Feed(quality, tuning.windowFrames * 3, Slow), 0);
    // Fast frames for the raise wait lift one step.
    const int raiseFrames = static_cast<int>(tuning.raiseAfterSeconds / Fast) + tuning.windowFrames;
    // The division truncates, and the extra window covers a wait that ends partway through one.
    // The tuner stood at steps - 1, so one raise leaves steps - 2.
    EXPECT_EQ(Feed(quality, raiseFrames, Fast), 1);
    EXPECT_EQ(quality.Step(), steps - 2);
}

TEST(AutoQuality, AFewSlowFramesInAWindowDoNotStepDown) {
    AutoQuality::Tuning tuning;
    AutoQuality quality(tuning);
    for (int i = 0; i < tuning.windowFrames; ++i) {
        // These two frames alone last 1.2 s, yet the fast frames filling the rest of the window
        // must keep the step at 0.
        quality.ReportFrame(i < 2 ? 0.6 : Fast);  // a level load's frames
    }
    EXPECT_EQ(quality.Step(), 0);
}

TEST(AutoQuality, VerySlowFramesAreJudgedAfterASecond) {
    AutoQuality quality;
    // Four frames make 1.6 s without a verdict; the fifth brings 2.0 s and the drop.
    EXPECT_EQ(Feed(quality, 4, 0.4), 0);  // too few to judge yet
    EXPECT_EQ(Feed(quality, 1, 0.4), 1);
    EXPECT_EQ(quality.Step(), 1);
}

TEST(AutoQuality, ARaiseThatDoesNotHoldWaitsLongerNextTime) {
    AutoQuality::Tuning tuning;
    AutoQuality quality(tuning);
    Feed(quality, tuning.windowFrames * 2, Slow);
    ASSERT_EQ(quality.Step(), 2);
    const int raiseFrames = static_cast<int>(tuning.raiseAfterSeconds / Fast) + tuning.windowFrames;
    ASSERT_EQ(Feed(quality, raiseFrames, Fast), 1);          // up to 1
    ASSERT_EQ(Feed(quality, tuning.windowFrames, Slow), 1);  // too much: back to 2
    // Both feeds count towards one longer wait, so the raise comes somewhere within 2 *
    // raiseFrames.
    EXPECT_EQ(Feed(quality, raiseFrames, Fast), 0);          // the same wait is not enough now
    EXPECT_EQ(Feed(quality, raiseFrames, Fast), 1);          // twice it is
    EXPECT_EQ(quality.Step(), 1);
}

TEST(AutoQuality, ANewCeilingStartsAtItsTop) {
    AutoQuality quality;
    // 200 slow frames are 10 s, enough to leave step 0, so the reset below has something to undo.
    Feed(quality, 200, Slow);
    ASSERT_GT(quality.Step(), 0);
    quality.SetCeiling(GraphicsQuality::Low());
    EXPECT_EQ(quality.Step(), 0);
    EXPECT_FALSE(quality.Current().shadows);
    EXPECT_EQ(quality.Current().renderScale, 1.0f);
}

}  // namespace
