/*
 * Feeds device events into the input system and checks what the game reads after the next frame.
 * Queued events change nothing until a frame is stepped, so each test queues, steps and then asks.
 * Presses and releases last one frame, while held state stays until a release arrives. Fingers,
 * the left mouse button, keys and the controller all pass through this queue, and the mouse also
 * appears as a touch. The browser key table is tested by itself, without an engine.
 */
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/input/BrowserKeys.h"
#include "engine/input/Input.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class InputTest : public testing::EngineFixture {
protected:
    // Installs the input system in the fixture's engine before a test asks for the service.
    InputTest() { InstallInput(GetEngine()); }
    InputSystem& Device() { return GetEngine().GetService<InputSystem>(); }
};

TEST_F(InputTest, QueuedEventsApplyAtTheNextFrameAndTouchesGoThroughTheirPhases) {
    Device().QueueFingerDown(700, {10, 20});
    // Still zero, because the event waits in the queue until a frame applies it.
    EXPECT_EQ(Input::TouchCount(), 0);
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The game sees a small id counted from 0, not the device's own number 700.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 20));

    // A frame without events for a finger that is down turns Began into Stationary.
    StepFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    // Two moves in one frame merge into one: the delta runs from the last frame's (10, 20) to the
    // final (20, 40), which is (10, 20).
    Device().QueueFingerMove(700, {15, 30});
    Device().QueueFingerMove(700, {20, 40});
    StepFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 20));

    Device().QueueFingerUp(700, {20, 40});
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);  // a lifted finger still counts in its last frame
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
    // The touch is gone by now, so index 0 is out of range.
    EXPECT_THROW(Input::GetTouch(0), ArgumentOutOfRangeError);
}

TEST_F(InputTest, FingersGetTheLowestFreeIdAndStayApart) {
    Device().QueueFingerDown(11, {1, 1});
    Device().QueueFingerDown(22, {2, 2});
    StepFrames(1);
    Device().QueueFingerUp(11, {1, 1});
    // The first frame shows finger 11 as Ended, the second removes it and frees id 0 for the next
    // finger.
    StepFrames(2);
    Device().QueueFingerDown(33, {3, 3});
    StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 2);
    // A touch's index is not its id: finger 22 keeps id 1 but moves to index 0, and the newer
    // finger follows it with the freed id 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(2, 2));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(3, 3));
}

TEST_F(InputTest, TheMouseButtonIsHeldDownThisFrameAndActsAsOneTouch) {
    Device().QueueMouseButton(0, true, {100, 200});
    StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));

    Device().QueueMouseMove({120, 210});
    StepFrames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The mouse move reaches both the pointer position and the touch that stands for the button.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::MousePosition(), Vector2(120, 210));

    Device().QueueMouseButton(0, false, {120, 210});
    StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // As with a finger, the touch can still be read in the frame of the release.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, OtherMouseButtonsMakeNoTouch) {
    Device().QueueMouseButton(1, true, {5, 5});
    StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::TouchCount(), 0);
}

// The web window reads every key through its browser code: the crouch key C and the walk key left
// shift as much as the arrows; other keys stay the browser's.
TEST(BrowserKeys, EveryKeyTheGameReadsHasItsBrowserCodeAndComesBackFromIt) {
    // Goes through the whole enum in both directions, so a key added without a browser code, or
    // with one that maps to another key, fails here.
    for (int i = 0; i < KeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        const std::string_view code = BrowserKeyCode(key);
        ASSERT_FALSE(code.empty()) << "key " << i;
        Key back{};
        ASSERT_TRUE(KeyFromBrowserCode(code, back)) << code;
        EXPECT_EQ(back, key) << code;
    }
    EXPECT_EQ(BrowserKeyCode(Key::C), "KeyC");
    EXPECT_EQ(BrowserKeyCode(Key::LeftShift), "ShiftLeft");
    Key unread{};
    EXPECT_FALSE(KeyFromBrowserCode("KeyQ", unread));
    // Left shift is read but right shift is not, so the two must not be treated as one key.
    EXPECT_FALSE(KeyFromBrowserCode("ShiftRight", unread));
}

TEST_F(InputTest, JumpIsTheSpaceKey) {
    Device().QueueKey(Key::Space, true);
    StepFrames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetButton("Fire"));
    // No event arrives in this frame: the "down" edge has passed, but the key is still held.
    StepFrames(1);
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    Device().QueueKey(Key::Space, false);
    StepFrames(1);
    EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(InputTest, TheControllerFeedsTheNamedButtonsAndAxesBesideTheKeys) {
    Device().QueueControllerButton(ControllerButton::South, true);
    Device().QueueControllerAxis(ControllerAxis::LeftX, -0.4f);
    Device().QueueControllerAxis(ControllerAxis::LeftY, 3);  // out of range: held at 1
    StepFrames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_FALSE(Input::GetButton("Pause"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.4f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
    Device().QueueKey(Key::Right, true);
    Device().QueueKey(Key::Up, true);
    Device().QueueControllerButton(ControllerButton::Start, true);
    StepFrames(1);
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetButtonDown("Pause"));
    // The key gives 1 and the stick -0.4, hence 0.6. On the vertical axis 1 + 1 would make 2 and
    // is held at 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.6f);  // key and stick add up
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);       // and stay within [-1, 1]
    // Asking for this axis name gives 0 rather than an exception.
    EXPECT_FLOAT_EQ(Input::GetAxis("Sideways"), 0);
}

TEST_F(InputTest, ReleasesOfUnknownFingersAndRepeatedPressesAreHarmless) {
    // This finger was not pressed before, so its release and move must not create a touch.
    Device().QueueFingerUp(5, {0, 0});
    Device().QueueFingerMove(5, {0, 0});
    StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
    Device().QueueFingerDown(5, {1, 1});
    Device().QueueFingerDown(5, {2, 2});  // a lost release: the same finger moves
    StepFrames(1);
    // The repeated press makes no second touch; the later position wins.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(2, 2));
}

}  // namespace
}  // namespace engine
