/*
 * Checks how a camera maps points between world, viewport and screen, which camera counts as the
 * main one, how a follow camera moves, and what the render service does without a window. The
 * fixture installs rendering, fixes a portrait screen of 1080 by 1920 and puts one camera in the
 * test scene; the expected pixels rest on that size. The follow tests place things first and then
 * step frames, because the camera moves during the step.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/RenderService.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class CameraTest : public testing::EngineFixture {
protected:
    // Order matters: the render service must be installed before it can be looked up.
    CameraTest() {
        InstallRender(GetEngine());
        GetEngine().GetService<RenderService>().SetScreenSize(1080, 1920);
        camera = &CreateObject("Camera").AddComponent<Camera>();
    }
    Camera* camera = nullptr;
};

TEST_F(CameraTest, WorldPointsMapToPixelsFromTheBottomLeft) {
    EXPECT_FLOAT_EQ(camera->Aspect(), 0.5625f);
    EXPECT_EQ(Camera::Main(), camera);
    // The z of a screen point is the depth along the view axis, here 10, not a pixel value; behind
    // the camera it turns negative.
    const Vector3 centre = camera->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 540, 1e-3);
    EXPECT_NEAR(centre.y, 960, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    // At 60 degrees vertical, a point at tan(30) * d above the axis sits on the top edge.
    const float top = std::tan(30 * Mathf::Deg2Rad) * 10;
    EXPECT_NEAR(camera->WorldToScreenPoint({0, top, 10}).y, 1920, 1e-2);
    // The horizontal half-extent is the vertical one times the aspect: 5.77 * 0.5625 = 3.25 units
    // at depth 10, which lands on the right edge.
    const float right = top * camera->Aspect();
    EXPECT_NEAR(camera->WorldToScreenPoint({right, 0, 10}).x, 1080, 1e-2);
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0);  // behind
}

TEST_F(CameraTest, ACameraOfTheActiveSceneIsTheMainOne) {
    Scene& level = GetEngine().Scenes().CreateScene("Level");
    Camera& levelCamera = level.CreateObject("LevelCamera").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), camera);  // the test scene is active
    GetEngine().Scenes().SetActiveScene(level);
    EXPECT_EQ(Camera::Main(), &levelCamera);
    // With its only camera disabled, the active scene has none to offer, so the choice falls back
    // to the enabled camera of the other scene.
    levelCamera.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), camera);
}

TEST_F(CameraTest, ScreenAndViewportPointsConvertBothWays) {
    // 270 / 1080 = 0.25 and 1440 / 1920 = 0.75.
    const Vector2 viewport = camera->ScreenToViewportPoint(Vector2{270, 1440});
    EXPECT_EQ(viewport, Vector2(0.25f, 0.75f));
    const Vector3 screen = camera->ViewportToScreenPoint({0.25f, 0.75f, 3});
    EXPECT_NEAR(screen.x, 270, 1e-3);
    EXPECT_NEAR(screen.y, 1440, 1e-3);
    // A moved and turned camera makes the round trip depend on the view transform as well as the
    // projection. The depth returned in z must be passed back, since x and y alone give only a
    // ray.
    camera->GetTransform().SetPosition({1, 2, 3});
    camera->GetTransform().SetEulerAngles({20, 40, 0});
    const Vector3 world{2, 1, 12};
    const Vector3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world));
    EXPECT_NEAR(back.x, world.x, 1e-3);
    EXPECT_NEAR(back.y, world.y, 1e-3);
    EXPECT_NEAR(back.z, world.z, 1e-3);
}

TEST_F(CameraTest, TheFollowCameraApproachesItsTargetAndLooksAtIt) {
    GameObject& target = CreateObject("Target");
    auto& follow = camera->GetGameObject().AddComponent<FollowCamera>();
    follow.SetFollow(&target.GetTransform());
    follow.SetLookAt(&target.GetTransform());
    follow.SetOffset({0, 4, -6});
    follow.SetDamping(0.5f);
    target.GetTransform().SetPosition({0, 0, 20});
    StepSeconds(0.5);  // one damping time closes 1 - 1/e of the gap
    const Vector3 p = camera->GetTransform().Position();
    // The goal is target plus offset, z = 20 - 6 = 14, and the camera starts at z = 0, so about 14
    // * 0.632 = 8.85 is expected.
    EXPECT_NEAR(p.z, 14 * (1 - std::exp(-1.0f)), 0.05);
    StepSeconds(5);
    // After eleven damping times in all, e^-11 of the gap is left, about 0.0002 units, which is
    // within the tolerance.
    EXPECT_NEAR((camera->GetTransform().Position() - Vector3{0, 4, 14}).Magnitude(), 0, 1e-3);
    const Vector3 towards = (Vector3{0, 0, 20} - camera->GetTransform().Position()).Normalized();
    EXPECT_NEAR(Vector3::Dot(camera->GetTransform().Forward(), towards), 1, 1e-4);
    // Zero damping means no smoothing: a single frame reaches the new goal, (5, 0, 0) + (0, 4,
    // -6).
    follow.SetDamping(0);
    target.GetTransform().SetPosition({5, 0, 0});
    StepFrames(1);
    EXPECT_NEAR((camera->GetTransform().Position() - Vector3{5, 4, -6}).Magnitude(), 0, 1e-4);
}

// The start is away from the origin, so treating an unset target as the origin would show up as
// movement.
TEST_F(CameraTest, AFollowCameraWithoutTargetsStaysPut) {
    camera->GetTransform().SetPosition({1, 2, 3});
    camera->GetGameObject().AddComponent<FollowCamera>();
    StepFrames(3);
    EXPECT_EQ(camera->GetTransform().Position(), Vector3(1, 2, 3));
}

TEST_F(CameraTest, WithoutAWindowTheScreenIsConfiguredAndScreenshotsAreNotTaken) {
    RenderService& render = GetEngine().GetService<RenderService>();
    EXPECT_FALSE(render.HasWindow());
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_THROW(render.SetScreenSize(0, 10), ArgumentOutOfRangeError);
    bool saved = false;
    render.ScreenshotSaved.Add([&](const std::string&, bool) { saved = true; });
    // The request is accepted without an error; the two frames give it time to be served, and the
    // handler must still not run.
    render.RequestScreenshot("/tmp/never.png");
    StepFrames(2);
    EXPECT_FALSE(saved);
}

}  // namespace
}  // namespace engine
