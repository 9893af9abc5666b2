/*
 * Tests the four on-screen joysticks with touches sent through the input system to a real canvas.
 * Make builds the scene and runs one frame, in which the joystick sets up its knob and background;
 * only then do Down, Drag and Up inject touches, one frame each. The direction is the finger's
 * offset from the background's centre in radii, so with a radius of 100 a drag of 50 pixels reads
 * 0.5. The fixed joystick covers the shared rules through a table, and the others add how the
 * background appears and moves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "game/player/DynamicJoystick.h"
#include "game/player/FixedJoystick.h"
#include "game/player/FloatingJoystick.h"
#include "game/player/VariableJoystick.h"
#include "tests/game/player/GameUiFixture.h"

namespace {

using engine::Vector2;

// A full-screen joystick area on a 1080x1920 canvas (scale factor 1); the background (radius
// 100) is centred at pixel (540, 500).
std::string JoystickScene(const std::string& type, const std::string& fields) {
    // The background's pivot and the knob's anchor start in a corner on purpose, so that start-up
    // has something to correct. The background takes no raycasts, which lets touches on it reach
    // the area behind. Extra fields get their comma here, so callers pass them without one.
    return R"({"objects": [{"id": "canvas", "name": "Canvas", "components": [{"type": "engine.Canvas"}],
      "children": [{"name": "Area", "components": [
        {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
        {"type": "engine.Image", "fields": {"_color": [1, 1, 1, 0]}},
        {"type": ")" +
           type + R"(", "fields": {"background": {"ref": "canvas/Area/Background"},
          "handle": {"ref": "canvas/Area/Background/Handle"})" +
           (fields.empty() ? "" : ", " + fields) + R"(}}],
        "children": [{"name": "Background", "components": [
          {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [0, 0],
            "_anchoredPosition": [540, 500], "_sizeDelta": [200, 200], "_pivot": [0, 0]}},
          {"type": "engine.Image", "fields": {"_raycastTarget": false}}],
          "children": [{"name": "Handle", "components": [
            {"type": "engine.RectTransform", "fields": {"_sizeDelta": [80, 80], "_anchorMin": [0, 0]}}]}]}]}]}]})";
}

class JoystickTest : public engine::testing::GameUiFixture {
protected:
    // `type` is the component name in the scene and T the class to fetch. The default base class
    // is enough for tests that use only what the joysticks share.
    template <class T = Joystick>
    T& Make(const std::string& type, const std::string& fields = "") {
        Build(JoystickScene(type, fields));
        StepFrames(1);  // start-up
        return Find<T>("Canvas/Area");
    }
    engine::RectTransform& Background() { return Find<engine::RectTransform>("Canvas/Area/Background"); }
    engine::RectTransform& Handle() { return Find<engine::RectTransform>("Canvas/Area/Background/Handle"); }
    // Has to match the background's anchored position in the scene text.
    static constexpr Vector2 Centre{540, 500};
};

// One row of the table: the settings, where the finger goes, and what the direction and the knob
// must then show.
struct DragCase {
    // Becomes part of the test name, so it must be unique and made of letters and digits.
    const char* name;
    std::string fields;
    Vector2 offset;  // from the background centre, in radii
    Vector2 direction;
    Vector2 handle;  // anchored position of the knob
};

class JoystickDragTest : public JoystickTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(JoystickDragTest, PressAndDragGiveTheDirectionAndPlaceTheHandle) {
    const DragCase& c = GetParam();
    Joystick& stick = Make("FixedJoystick", c.fields);
    // Pressing exactly on the centre gives an offset of zero, so the drag alone decides the values
    // checked below.
    Down(Centre);
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
    Drag(Centre + c.offset * 100);
    EXPECT_NEAR(stick.Direction().x, c.direction.x, 1e-4f);
    EXPECT_NEAR(stick.Direction().y, c.direction.y, 1e-4f);
    // The knob follows the direction before snapping, times the radius and the handle range. A
    // finger at twice the radius is limited to length 1, so with a range of 0.5 the knob stops at
    // 1 * 100 * 0.5 = 50.
    EXPECT_NEAR(Handle().AnchoredPosition().x, c.handle.x, 1e-2f);
    EXPECT_NEAR(Handle().AnchoredPosition().y, c.handle.y, 1e-2f);
}

// X and y of a unit vector 10 degrees off straight up. At half length that is about (0.087,
// 0.492), near enough to vertical for x to snap to 0 while y snaps to 1.
const float Sin10 = std::sin(10 * engine::Mathf::Deg2Rad);
const float Cos10 = std::cos(10 * engine::Mathf::Deg2Rad);

// Past the dead zone the value is not rescaled: 0.5 with a zone of 0.2 stays 0.5. An axis option
// drops the other component for the knob too. Snapping looks at the angle and the signs, not at
// the length, so (0.5, 0.5) becomes (1, 1), which is longer than 1. With a single axis the angle
// no longer matters and only the sign is left.
INSTANTIATE_TEST_SUITE_P(
    Table, JoystickDragTest,
    ::testing::Values(
        DragCase{"Inside", "", {0.5f, -0.25f}, {0.5f, -0.25f}, {50, -25}},
        DragCase{"TwiceTheRadiusIsUnitLength", "", {2, 0}, {1, 0}, {100, 0}},
        DragCase{"HandleRangeLimitsTheKnob", R"("handleRange": 0.5)", {2, 0}, {1, 0}, {50, 0}},
        DragCase{"NegativeHandleRangeIsAbsolute", R"("handleRange": -0.5)", {2, 0}, {1, 0}, {50, 0}},
        DragCase{"BelowTheDeadZoneIsZero", R"("deadZone": 0.2)", {0.1f, 0}, {0, 0}, {0, 0}},
        DragCase{"AboveTheDeadZoneIsRaw", R"("deadZone": 0.2)", {0.5f, 0}, {0.5f, 0}, {50, 0}},
        DragCase{"NegativeDeadZoneIsAbsolute", R"("deadZone": -0.2)", {0.1f, 0}, {0, 0}, {0, 0}},
        DragCase{"HorizontalAxisOnly", R"("axisOptions": "Horizontal")", {0.5f, 0.5f}, {0.5f, 0}, {50, 0}},
        DragCase{"VerticalAxisOnly", R"("axisOptions": "Vertical")", {0.5f, 0.5f}, {0, 0.5f}, {0, 50}},
        DragCase{"BothSnapsAt45Degrees", R"("snapX": true, "snapY": true)", {0.5f, 0.5f}, {1, 1}, {50, 50}},
        DragCase{"BothSnapsAt10DegreesFromUp",
                 R"("snapX": true, "snapY": true)",
                 {0.5f * Sin10, 0.5f * Cos10},
                 {0, 1},
                 {50 * Sin10, 50 * Cos10}},
        DragCase{"SnapsDownLeft", R"("snapX": true, "snapY": true)", {-0.3f, -0.4f}, {-1, -1}, {-30, -40}},
        DragCase{"SnapWithOneAxisIsTheSign",
                 R"("snapX": true, "axisOptions": "Horizontal")",
                 {-0.3f, 0.4f},
                 {-1, 0},
                 {-30, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoystickTest, EventsComeAsPointerDownThenDraggedAndPointerUpReadsZero) {
    Joystick& stick = Make("FixedJoystick");
    std::vector<std::string> log;
    // Reads the direction at the moment of the event, which shows whether an event is raised
    // before or after the direction changes.
    const auto record = [&](const char* what) {
        const Vector2 d = stick.Direction();
        log.push_back(std::string(what) + " " + std::to_string(d.x) + "," + std::to_string(d.y));
    };
    stick.PointerDown().Add([&] { record("down"); });
    stick.Dragged().Add([&] { record("dragged"); });
    stick.PointerUp().Add([&] { record("up"); });
    // This one press logs two entries. PointerDown comes while the direction is still zero, then
    // the press is handled as a drag to (0.5, 0). On release the direction is cleared before
    // PointerUp is raised.
    Down(Centre + Vector2{50, 0});
    Drag(Centre + Vector2{0, 50});
    Up(Centre + Vector2{0, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"down 0.000000,0.000000", "dragged 0.500000,0.000000",
                                             "dragged 0.000000,0.500000", "up 0.000000,0.000000"}));
    EXPECT_EQ(Handle().AnchoredPosition(), Vector2::Zero());
}

TEST_F(JoystickTest, StartUpCentresTheKnobAndTheBackgroundPivot) {
    Make("FixedJoystick");
    EXPECT_EQ(Background().Pivot(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(Handle().AnchorMin(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(Handle().AnchorMax(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(Handle().Pivot(), Vector2(0.5f, 0.5f));
    // The pivot's place on the screen stays the same when the pivot changes; it is the rectangle
    // that shifts around it.
    EXPECT_EQ(Background().ScreenPivot(), Centre);
}

TEST_F(JoystickTest, AFloatingJoystickAppearsUnderTheFingerAndHidesOnRelease) {
    FloatingJoystick& stick = Make<FloatingJoystick>("FloatingJoystick");
    EXPECT_FALSE(Background().GetGameObject().ActiveSelf());
    Down({300, 700});
    EXPECT_TRUE(Background().GetGameObject().ActiveSelf());
    // The background is centred on the finger, so the press itself reads zero wherever it lands.
    // The drag of 50 pixels is then measured from this new centre.
    EXPECT_EQ(Background().ScreenPivot(), Vector2(300, 700));
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
    Drag({350, 700});
    EXPECT_NEAR(stick.Direction().x, 0.5f, 1e-4f);
    Up({350, 700});
    EXPECT_FALSE(Background().GetGameObject().ActiveSelf());
}

// A negative threshold is taken as its absolute value, here 1 radius. The finger is 150 pixels
// from the centre, 50 more than allowed, so the background moves from x = 300 to 350 and the
// finger is again exactly one radius away.
TEST_F(JoystickTest, ADynamicJoystickDragsItsBackgroundAlongPastTheThreshold) {
    DynamicJoystick& stick = Make<DynamicJoystick>("DynamicJoystick", R"("moveThreshold": -1)");
    EXPECT_FLOAT_EQ(stick.MoveThreshold(), 1);
    Down({300, 700});
    Drag({450, 700});  // 1.5 radii: the background follows by 0.5 radius
    EXPECT_NEAR(Background().ScreenPivot().x, 350, 1e-3f);
    EXPECT_NEAR(stick.Direction().x, 1, 1e-5f);
    EXPECT_NEAR(stick.Direction().y, 0, 1e-5f);
}

TEST_F(JoystickTest, AVariableJoystickSwitchesBetweenModes) {
    VariableJoystick& stick = Make<VariableJoystick>("VariableJoystick");
    EXPECT_TRUE(Background().GetGameObject().ActiveSelf());  // fixed
    // The press is far from the background but still inside the full-screen area, so the joystick
    // receives it. In fixed mode the background stays in its place.
    Down({300, 700});
    EXPECT_EQ(Background().ScreenPivot(), Centre);
    Up({300, 700});
    stick.SetMode(JoystickType::Dynamic);
    EXPECT_FALSE(Background().GetGameObject().ActiveSelf());
    Down({300, 700});
    EXPECT_EQ(Background().ScreenPivot(), Vector2(300, 700));
    Drag({450, 700});
    EXPECT_NEAR(Background().ScreenPivot().x, 350, 1e-3f);
    Up({450, 700});
    EXPECT_FALSE(Background().GetGameObject().ActiveSelf());
    // The drag left the background at x = 350. Going back to fixed mode has to show it again and
    // return it to its original position.
    stick.SetMode(JoystickType::Fixed);
    EXPECT_TRUE(Background().GetGameObject().ActiveSelf());
    EXPECT_EQ(Background().ScreenPivot(), Centre);
}

// The object has a RectTransform but no canvas above it. The handler is called directly with a
// hand-made event, and it must leave the direction at zero without needing the canvas.
TEST_F(JoystickTest, AJoystickOutsideACanvasSaysSoAndIgnoresPointers) {
    engine::GameObject& loose = CreateObject("Loose");
    loose.AddComponent<engine::RectTransform>();
    FixedJoystick& stick = loose.AddComponent<FixedJoystick>();
    StepFrames(1);
    EXPECT_TRUE(Logged().Contains("The Joystick is not placed inside a canvas", engine::LogLevel::Error));
    engine::PointerEventData press;
    press.position = {10, 10};
    stick.OnPointerDown(press);
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
}

}  // namespace
