/*
 * Checks the frame lengths a FrameClock hands out: constant at a plain rate, bounded and
 * repeatable by seed once jitter is asked for, and no clock at all from bad arguments. The tests
 * gather frames by running a clock for a span counted in its own frame lengths.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/FrameClock.h"

namespace engine::testing {
namespace {

// Stops at the first frame that reaches the span, so the sum may overshoot by part of a frame;
// lengths of zero would loop forever.
std::vector<double> Frames(FrameClock& clock, double seconds) {
    std::vector<double> frames;
    for (double t = 0; t < seconds;) {
        frames.push_back(clock.Next());
        t += frames.back();
    }
    return frames;
}

TEST(FrameClock, AFixedClockGivesEveryFrameTheSameLength) {
    for (const double fps : {30.0, 60.0, 144.0}) {
        FrameClock clock(fps);
        for (const double frame : Frames(clock, 5)) {
            ASSERT_EQ(frame, 1.0 / fps);
        }
    }
}

// Frames within the jitter of 1/F, a 100 ms hitch every two to five seconds, and on average the
// rate asked for; the same seed repeats the frames, another seed gives others.
TEST(FrameClock, AJitteredClockStaysWithinItsJitterWithAHitchEveryFewSeconds) {
    FrameClock clock(60, 0.4, 7);
    double total = 0;
    double lastHitch = 0;
    int hitches = 0;
    int frames = 0;
    for (const double frame : Frames(clock, 60)) {
        if (frame == FrameClock::HitchSeconds) {
            // Start to start: total does not yet hold this frame, but does hold the previous
            // hitch. The 0.03 s slack covers hitches landing on frame boundaries, as ordinary
            // frames last up to 1.4/60 = 0.0233 s.
            const double since = total - lastHitch;
            EXPECT_GE(since, FrameClock::HitchPeriod - FrameClock::HitchSpread - 0.03);
            EXPECT_LE(since, FrameClock::HitchPeriod + FrameClock::HitchSpread + 0.03);
            lastHitch = total;
            ++hitches;
        } else {
            ++frames;
            EXPECT_GE(frame, 0.6 / 60 - 1e-12);
            EXPECT_LE(frame, 1.4 / 60 + 1e-12);
        }
        total += frame;
    }
    // 60 s at gaps of 5 s gives 12 hitches, at 2 s gives 30.
    EXPECT_GE(hitches, 12);
    EXPECT_LE(hitches, 30);
    EXPECT_NEAR((total - hitches * FrameClock::HitchSeconds) / frames, 1.0 / 60, 0.02 / 60);

    FrameClock same(60, 0.4, 7);
    FrameClock other(60, 0.4, 8);
    const std::vector<double> first = Frames(same, 10);
    EXPECT_EQ(first, [] {
        FrameClock again(60, 0.4, 7);
        return Frames(again, 10);
    }());
    EXPECT_NE(first, Frames(other, 10));
    FrameClock peeked(60, 0.4, 7);
    // Peeking must leave the clock where it was.
    const double next = peeked.Peek();
    EXPECT_EQ(peeked.Next(), next);
}

TEST(FrameClock, RefusesRatesAndJittersThatMakeNoClock) {
    EXPECT_THROW(FrameClock(0), ArgumentOutOfRangeError);
    EXPECT_THROW(FrameClock(-30), ArgumentOutOfRangeError);
    EXPECT_THROW(FrameClock(60, 1.0), ArgumentOutOfRangeError);
    EXPECT_THROW(FrameClock(60, -0.1), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace engine::testing
