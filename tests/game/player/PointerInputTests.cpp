/*
 * Feeds touches and mouse clicks to the remapped joystick, PointerInput and DoubleTap components
 * and checks the values and events that come back. The joystick and pointer tests build a small
 * JSON scene, fetch the component by its path and press or drag at pixel positions. The tap tests
 * add the component to a bare object instead and queue device events, which the following engine
 * step takes in. Listeners append to a log, a counter or a sum that the expectations read
 * afterwards, so they have to be attached before the input is sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameClock.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/player/DoubleTap.h"
#include "game/player/PointerInput.h"
#include "game/player/RemappedJoystick.h"
#include "tests/game/player/GameUiFixture.h"

namespace {

using engine::Vector2;

// A fixed joystick (radius 100, centred at pixel (540, 500)) and a remapped stick reading it.
std::string RemappedScene(const std::string& remapFields) {
    // The text in remapFields is pasted right behind the closing brace of _monoJoystick, inside
    // the same fields object, so it must be empty or start with a comma. References go by the id
    // "canvas" and then by child names, whereas the tests look objects up by name, as in
    // "Canvas/Area".
    return R"({"objects": [{"id": "canvas", "name": "Canvas", "components": [{"type": "engine.Canvas"}],
      "children": [{"name": "Area", "components": [
        {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
        {"type": "engine.Image"},
        {"type": "FixedJoystick", "fields": {"background": {"ref": "canvas/Area/Background"},
          "handle": {"ref": "canvas/Area/Background/Handle"}}}],
        "children": [{"name": "Background", "components": [
          {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [0, 0],
            "_anchoredPosition": [540, 500], "_sizeDelta": [200, 200]}}],
          "children": [{"name": "Handle", "components": [{"type": "engine.RectTransform"}]}]}]}]},
      {"name": "Player", "components": [{"type": "Rework.RemappedJoystick",
        "fields": {"_monoJoystick": {"ref": "canvas/Area"})" +
           remapFields + R"(}}]}]})";
}

struct RemapCase {
    // Becomes the last part of the test's name, so it has to be unique in its table and made of
    // letters, digits or underscores.
    const char* name;
    // Extra JSON fields for the remapped stick, with their leading comma; empty keeps the
    // component's defaults.
    std::string fields;
    // Measured in joystick radii from the centre: {1, 0} is a press 100 pixels to the right, at
    // (640, 500).
    Vector2 stick;
    Vector2 expected;
};

class RemappedJoystickTest : public engine::testing::GameUiFixture,
                             public ::testing::WithParamInterface<RemapCase> {};

TEST_P(RemappedJoystickTest, RemapsTheStickDirection) {
    const RemapCase& c = GetParam();
    Build(RemappedScene(c.fields));
    StepFrames(1);
    auto& remapped = Find<Rework::RemappedJoystick>("Player");
    // The press alone must move the stick, as no drag follows. A stick of {-0.5, -0.5} is pressed
    // at (490, 450).
    Down(Vector2{540, 500} + c.stick * 100);
    EXPECT_NEAR(remapped.Direction().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(remapped.Direction().y, c.expected.y, 1e-4f);
}

// Custom settings: _defaultY 0.8, _minimumY 0.2, _clampX 0.5.
const std::string Custom = R"(, "_defaultY": 0.8, "_minimumY": 0.2, "_clampX": 0.5)";

INSTANTIATE_TEST_SUITE_P(
    Table, RemappedJoystickTest,
    ::testing::Values(RemapCase{"DefaultsCentre", "", {0, 0}, {0, 1}},
                      RemapCase{"DefaultsFullRight", "", {1, 0}, {0.6f, 1}},
                      RemapCase{"DefaultsFullLeft", "", {-1, 0}, {-0.6f, 1}},
                      RemapCase{"DefaultsDown", "", {0, -1}, {0, 1}},
                      RemapCase{"CustomCentre", Custom, {0, 0}, {0, 0.8f}},
                      RemapCase{"CustomRight", Custom, {1, 0}, {0.5f, 0.8f}},
                      RemapCase{"CustomUp", Custom, {0, 1}, {0, 1}},
                      RemapCase{"CustomDown", Custom, {0, -1}, {0, 0.2f}},
                      RemapCase{"CustomDownLeft", Custom, {-0.5f, -0.5f}, {-0.25f, 0.8f - 0.5f * 0.6f}}),
    [](const auto& info) { return std::string(info.param.name); });

class RemappedEventsTest : public engine::testing::GameUiFixture {};

TEST_F(RemappedEventsTest, AreTheJoysticksOwn) {
    Build(RemappedScene(""));
    StepFrames(1);
    auto& remapped = Find<Rework::RemappedJoystick>("Player");
    std::vector<std::string> log;
    // Add returns the handle that Remove needs later, so only this listener's handle is kept.
    const auto down = remapped.PointerDown().Add([&] { log.push_back("down"); });
    remapped.Dragged().Add([&] { log.push_back("dragged"); });
    remapped.PointerUp().Add([&] { log.push_back("up"); });
    // The listener added through the remapped stick is counted on the joystick itself, which shows
    // that both expose one and the same event.
    EXPECT_EQ(Find<Joystick>("Canvas/Area").PointerDown().Count(), 1u);
    Down({540, 500});
    Up({540, 500});
    remapped.PointerDown().Remove(down);
    // With its listener removed, the second press logs no "down" but still logs "dragged", because
    // a press also raises the drag event.
    Down({540, 500});
    EXPECT_EQ(log, (std::vector<std::string>{"down", "dragged", "up", "dragged"}));
}

// A full-screen PointerInput on a portrait screen of aspect 0.5, seen through a camera.
class PointerInputTest : public engine::testing::GameUiFixture {
protected:
    // The screen size is set and the camera exists before the scene is built, so the input
    // component starts with both in place. The listeners capture this and write to the fixture's
    // own log and total.
    PointerInputTest() {
        SetScreen(960, 1920);
        CreateObject("Camera").AddComponent<engine::Camera>();
        Build(R"({"objects": [{"id": "canvas", "name": "Canvas", "components": [{"type": "engine.Canvas"}],
          "children": [{"name": "Touch", "components": [
            {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
            {"type": "engine.Image"},
            {"type": "Rework.PointerInput", "fields": {"_canvas": {"ref": "canvas"}}}]}]}]})");
        input = &Find<Rework::PointerInput>("Canvas/Touch");
        input->Pressed().Add([this] { log.push_back("pressed"); });
        input->Released().Add([this] { log.push_back("released"); });
        // The log shows when deltas arrive, the sum how far they went, whatever number of steps a
        // drag was split into.
        input->Delta().Add([this](Vector2 d) {
            log.push_back("delta");
            total += d;
        });
    }
    Rework::PointerInput* input = nullptr;
    std::vector<std::string> log;
    Vector2 total;
};

TEST_F(PointerInputTest, UnitSpaceCountsBothAxesInScreenWidths) {
    // Both coordinates are divided by the width of 960: 480 / 960 = 0.5 and 960 / 960 = 1.
    // Dividing y by the height would give 0.5.
    EXPECT_EQ(input->TransformPointToUnitSpace({480, 960}), Vector2(0.5f, 1));
    Down({480, 0});
    // Four drags of 480 pixels, each worth 480 / 960 = 0.5, climb from the bottom edge to y =
    // 1920.
    for (int i = 1; i <= 4; ++i) {
        Drag({480, 480.0f * i});
    }
    EXPECT_NEAR(total.y, 2, 1e-5f);  // the whole screen height of a 1:2 portrait screen
    EXPECT_NEAR(total.x, 0, 1e-6f);
}

TEST_F(PointerInputTest, AfterReleaseNoDeltaUntilTheNextDragWhichStartsFromTheNewPress) {
    Down({0, 0});
    Drag({96, 0});
    Up({96, 0});
    // The release at the position of the last drag adds no delta of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "delta", "released"}));
    // Clears the 0.1 from the first drag, so that what follows counts the second press alone.
    total = {};
    Down({480, 480});
    EXPECT_EQ(total, Vector2::Zero());
    // The finger moves 96 of 960 pixels, which is 0.1. Measured from the old release at (96, 0),
    // the delta would be (0.5, 0.5).
    Drag({576, 480});
    EXPECT_NEAR(total.x, 0.1f, 1e-6f);  // measured from the new press, not from the old release
    EXPECT_NEAR(total.y, 0, 1e-6f);
}

// Frames of 1/32 s so that tap intervals add up exactly; the limit 0.25 s is 8 frames.
engine::EngineConfig ExactFrames() {
    engine::EngineConfig config;
    config.frameTime = 1.0 / 32.0;
    return config;
}

struct TapCase {
    const char* name;
    /// Per frame: "+n" finger n down, "-n" finger n up, "m" a mouse click; "" nothing. Taps go by
    /// fingers that went down, so a lift and a press in one frame, or a tap within one frame, count.
    std::vector<std::string> frames;
    // Frame indices at which Executed must fire, in order; a frame in which it fired twice would
    // be listed twice.
    std::vector<int> executedFrames;
};

class DoubleTapTest : public engine::testing::GameUiFixture, public ::testing::WithParamInterface<TapCase> {
protected:
    DoubleTapTest() : GameUiFixture(ExactFrames()) {}
};

TEST_P(DoubleTapTest, RaisesExecutedInTheFrameOfTheSecondTap) {
    const TapCase& c = GetParam();
    auto& tap = CreateObject("Taps").AddComponent<DoubleTap>();
    std::vector<int> executed;
    // Declared outside the loop because the listener captures it by reference and records its
    // value at the moment the event fires.
    int frame = 0;
    tap.Executed.Add([&] { executed.push_back(frame); });
    for (frame = 0; frame < static_cast<int>(c.frames.size()); ++frame) {
        const std::string& events = c.frames[static_cast<std::size_t>(frame)];
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i] == 'm') {
                // Press and release are queued together, so a whole click falls within one frame.
                Device().QueueMouseButton(0, true, {1, 1});
                Device().QueueMouseButton(0, false, {1, 1});
            } else if (events[i] == '+' || events[i] == '-') {
                // Steps on to the digit behind the sign, which is why the sign is then read at i -
                // 1. Finger numbers are therefore a single digit: "-1+2" lifts finger 1, then
                // presses finger 2.
                const std::int64_t finger = events[++i] - '0';
                if (events[i - 1] == '+') {
                    Device().QueueFingerDown(finger, {10, 10});
                } else {
                    Device().QueueFingerUp(finger, {10, 10});
                }
            }
        }
        // Everything queued above belongs to this one step, and frame still holds its index when
        // the listener runs.
        StepFrames(1);
    }
    EXPECT_EQ(executed, c.executedFrames);
}

// Spreads a sparse list of events over count frames, leaving the others empty. Each index must be
// below count, since it is not checked, and a second entry for the same frame would replace the
// first.
std::vector<std::string> Frames(std::initializer_list<std::pair<int, const char*>> events, int count) {
    std::vector<std::string> frames(static_cast<std::size_t>(count));
    for (const auto& [frame, text] : events) {
        frames[static_cast<std::size_t>(frame)] = text;
    }
    return frames;
}

// The limit of 8 frames decides the rows. Downs at 0, 3, 6 and 9 fire at 3 and 9, because a
// completed pair is used up and 6 starts afresh. Downs at 0, 10 and 13 fire at 13, as 10 came too
// late and counts as a new first tap. Downs at 0, 8, 11 and 14 fire only at 14: had the one at 8
// started a pair, 11 would have completed it.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleTapTest,
    ::testing::Values(
        TapCase{"TwoTapsCloseTogether", Frames({{0, "+1"}, {1, "-1"}, {3, "+2"}}, 6), {3}},
        TapCase{"AThirdTapRightAfterStartsAgain",
                Frames({{0, "+1"}, {1, "-1"}, {3, "+2"}, {4, "-2"}, {6, "+1"}, {7, "-1"}, {9, "+2"}}, 11),
                {3, 9}},
        TapCase{"TooSlowAndTheSecondBecomesTheFirst",
                Frames({{0, "+1"}, {1, "-1"}, {10, "+2"}, {11, "-2"}, {13, "+1"}}, 15),
                {13}},
        TapCase{"ATapExactlyAtTheLimitNeitherCompletesNorStarts",
                Frames({{0, "+1"}, {1, "-1"}, {8, "+2"}, {9, "-2"}, {11, "+1"}, {12, "-1"}, {14, "+2"}}, 16),
                {14}},
        TapCase{"JustInsideTheLimit", Frames({{0, "+1"}, {1, "-1"}, {7, "+2"}}, 9), {7}},
        TapCase{"TwoFingersInOneFrameAreOneTap", Frames({{0, "+1+2"}, {2, "-1-2"}, {4, "+3"}}, 6), {4}},
        TapCase{"ASecondFingerWhileTheFirstStaysIsATap", Frames({{0, "+1"}, {3, "+2"}}, 5), {3}},
        TapCase{"LiftingIsNeverATap", Frames({{0, "+1+2"}, {2, "-1"}, {3, "-2"}}, 6), {}},
        TapCase{"MouseClicksCountOncePerClick", Frames({{0, "m"}, {3, "m"}}, 5), {3}},
        TapCase{"AFingerLandingTheFrameAfterAnotherLiftedIsATap",
                Frames({{0, "+1"}, {1, "-1"}, {2, "+2"}}, 4),
                {2}},
        TapCase{"ALiftAndAPressInOneFrameIsATap", Frames({{0, "+1"}, {2, "-1+2"}}, 4), {2}},
        TapCase{"TapsThatLandAndLiftWithinOneFrameCount", Frames({{0, "+1-1"}, {2, "+2-2"}}, 4), {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A person's double tap (downs 0.12 s apart, each finger down 0.04 s) is one jump on any display
// clock from 10 Hz up, whichever frames the presses and lifts land in: the events of a frame are
// the ones that happened during the frame before.
struct TapClock {
    const char* name;
    double fps;
    // Passed to FrameClock next to the rate; zero in the rows with a fixed clock.
    double jitter;
};

class DoubleTapClockTest : public engine::testing::GameUiFixture,
                           public ::testing::WithParamInterface<TapClock> {};

TEST_P(DoubleTapClockTest, ADoubleTapIsOneJumpWhereverItsEventsFallBetweenFrames) {
    auto& tap = CreateObject("Taps").AddComponent<DoubleTap>();
    int executed = 0;
    tap.Executed.Add([&] { ++executed; });
    engine::FrameClock clock(GetParam().fps, GetParam().jitter, 3);
    constexpr int Offsets = 12;
    for (int offset = 0; offset < Offsets; ++offset) {
        // Taps a second apart, each shifted by another share of a frame against the clock.
        const double start = 1.0 + offset + offset / (Offsets * GetParam().fps);
        struct Event {
            double at;
            std::int64_t finger;
            bool down;
        };
        const Event events[] = {
            {start, 1, true}, {start + 0.04, 1, false}, {start + 0.12, 2, true}, {start + 0.16, 2, false}};
        std::size_t next = 0;
        // The counter runs on through all offsets, so each round is judged by its increase.
        const int before = executed;
        // Runs well past the last lift at 0.16 s, to catch a surplus jump, yet ends before the
        // next round's taps, which start at least a second after these.
        while (engine::Time::GameTime() < start + 0.9) {
            // Queues what has happened up to the current game time before stepping. At a low rate
            // several events can go into one frame, in their order in time.
            for (; next < std::size(events) && events[next].at <= engine::Time::GameTime(); ++next) {
                if (events[next].down) {
                    Device().QueueFingerDown(events[next].finger, {10, 10});
                } else {
                    Device().QueueFingerUp(events[next].finger, {10, 10});
                }
            }
            GetEngine().Step(clock.Next());
        }
        EXPECT_EQ(executed - before, 1) << "taps from " << start << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, DoubleTapClockTest,
                         ::testing::Values(TapClock{"Fixed10Hz", 10, 0}, TapClock{"Fixed20Hz", 20, 0},
                                           TapClock{"Fixed30Hz", 30, 0}, TapClock{"Fixed60Hz", 60, 0},
                                           TapClock{"Fixed90Hz", 90, 0}, TapClock{"Fixed120Hz", 120, 0},
                                           TapClock{"Fixed144Hz", 144, 0}, TapClock{"Jittered60Hz", 60, 0.4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
