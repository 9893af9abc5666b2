/*
 * Checks what the race interface shows: the progress along the course, the marker above a runner
 * and the two control hints. Progress is a plain calculation and is tested without an engine. The
 * others run on a headless engine with the shipped prefabs or hand-built objects, and frames are
 * stepped before reading a result because the components update per frame.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/race/RaceHud.h"
#include "tests/support/GameContentFixture.h"

namespace {

using engine::Vector3;

TEST(ProgressStrip, ProgressIsTheShareOfTheCourseCoveredAlongItsDirection) {
    const Vector3 start{0, 0, 0};
    // The finish lies 4 m higher, but only the 100 m along the forward direction count as length.
    const Vector3 finish{0, 4, 100};
    const Vector3 forward = Vector3::Forward();
    const struct {
        Vector3 position;
        float progress;
    } cases[] = {{{0, 0, 0}, 0},   {{3, 2, 25}, 0.25f}, {{-2, 0, 50}, 0.5f},
                 {{0, 4, 100}, 1}, {{0, 0, 130}, 1},    {{0, 0, -8}, 0}};
    // At {3, 2, 25} the sideways and upward parts drop out, leaving 25 / 100 = 0.25. Positions
    // past either end are clamped: z = 130 gives 1 and z = -8 gives 0.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ProgressStrip::Progress(c.position, start, finish, forward), c.progress)
            << c.position.z;
    }
    // This finish is purely sideways from the start, so the length to divide by is zero and the
    // result has to be 0.
    EXPECT_EQ(ProgressStrip::Progress({0, 0, 5}, start, {3, 0, 0}, forward), 0.0f)
        << "no length along the course";
}

class PlayerMarkerTest : public Rework::testing::GameContentFixture {};

TEST_F(PlayerMarkerTest, TheMarkerStaysOverItsTargetOnScreenAndHidesBehindTheCamera) {
    engine::GameObject& camera = CreateObject("Camera");
    camera.AddComponent<engine::Camera>();
    camera.GetTransform().SetPosition({0, 7, -9});
    camera.GetTransform().LookAt({0, 0, 0});
    engine::GameObject& runner = CreateObject("Runner");
    engine::GameObject& canvas = CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& marker = CreateObject("Marker", &canvas);
    auto& rect = marker.AddComponent<engine::RectTransform>();
    rect.SetSizeDelta({200, 100});
    // With the pivot in the middle, the marker's position is also the centre of its rectangle,
    // which is what the loop compares.
    rect.SetPivot({0.5f, 0.5f});
    auto& follow = marker.AddComponent<PlayerMarker>();
    follow.SetTarget(runner.GetTransform());

    for (const Vector3 at : {Vector3{0, 0, 0}, Vector3{3, 0, 6}, Vector3{-2, 1, 12}}) {
        runner.GetTransform().SetPosition(at);
        StepFrames(1);
        // The target point is raised by the marker's own height before projection, so the test
        // holds if that height changes.
        const Vector3 expected =
            engine::Camera::Main()->WorldToScreenPoint(at + Vector3::Up() * follow.Height());
        const engine::PixelRect r = rect.ScreenRect();
        EXPECT_NEAR(r.x + r.width / 2, expected.x, 1.0f) << at.z;
        EXPECT_NEAR(r.y + r.height / 2, expected.y, 1.0f) << at.z;
    }
    runner.GetTransform().SetPosition({0, 0, -20});  // behind the camera
    StepFrames(1);
    // The marker hides by moving far off the screen, so its position tells and not an active flag.
    EXPECT_LT(rect.ScreenRect().x, -1000.0f);
}

class FirstRunHintTest : public Rework::testing::GameContentFixture {
protected:
    // The race UI's hint, as the shipped prefab builds it.
    engine::GameObject& Hint() {
        // Every call spawns a new interface, so a second call stands for a later race.
        engine::GameObject& ui = Spawn("prefabs/ui/race-ui.prefab.json");
        ui.SetActive(true);
        return ui.GetTransform().Find("StickHint")->GetGameObject();
    }
};

TEST_F(FirstRunHintTest, TheFingerSwingsUntilTheFirstTouchAndNeverShowsAgain) {
    engine::GameObject& hint = Hint();
    auto* finger = hint.GetTransform().Find("Finger")->GetGameObject().GetComponent<engine::RectTransform>();
    StepFrames(1);
    // Taken after one frame, as the reference for the swing that follows.
    const float before = finger->AnchoredPosition().x;
    StepSeconds(0.3);
    EXPECT_TRUE(hint.ActiveSelf());
    EXPECT_NE(finger->AnchoredPosition().x, before) << "the finger moves";
    EXPECT_LE(std::abs(finger->AnchoredPosition().x), FirstRunHint::Reach);

    GetEngine().GetService<engine::InputSystem>().QueueFingerDown(1, {540, 400});
    StepFrames(2);
    EXPECT_FALSE(hint.ActiveSelf());
    // The stored flag is what carries over to the next interface spawned.
    EXPECT_EQ(engine::Prefs::GetInt(FirstRunHint::SeenPref), 1);
    EXPECT_FALSE(Hint().ActiveSelf()) << "a later race shows no hint";
}

class ControlsHintTest : public Rework::testing::GameContentFixture {};

TEST_F(ControlsHintTest, ThePreRaceHintNamesTheKeysOnlyWithoutATouchScreen) {
    for (const bool touchScreen : {true, false}) {
        // Set before the prefab is spawned, so the hint sees the right device when it picks its
        // text.
        GetEngine().GetService<engine::InputSystem>().SetTouchScreenPresent(touchScreen);
        engine::GameObject& ui = Spawn("prefabs/ui/pre-race-ui.prefab.json");
        StepFrames(1);
        const auto* text = ui.GetTransform().Find("Hint")->GetGameObject().GetComponent<engine::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), touchScreen ? "Steer with the stick, double tap to jump"
                                               : "Arrows or WASD steer, space jumps, Esc pauses");
    }
}

}  // namespace
