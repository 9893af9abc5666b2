/*
 * Draws small scenes and the game's own UI content in a real window and judges them by the colours
 * of saved frames. A test builds its objects, steps the engine, takes a Shot and reads pixels with
 * At, at points worked out from the camera or from a rect's place on the screen. Taking a shot
 * itself runs one frame, so the order of shots, events and presses is part of what is tested.
 * Colour limits are loose enough for lighting and rounding, yet narrow enough to tell the expected
 * colour from its surroundings. Without a display the tests are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/EngineModules.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/frame/LevelLoader.h"
#include "game/menu/PauseMenu.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Channels are held as int so that differences between two colours can go below zero. Luma weighs
// them 3:6:1 in whole numbers: (51, 204, 77) gives 1454 / 10 = 145.
struct Rgb {
    int r, g, b;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

/// A window of 540x960 pixels on the display (Xvfb in CI); frames are read back as PNG files.
class WindowRenderTest : public testing::EngineFixture {
protected:
    // The configuration has to be handed over at construction, which lets a derived fixture choose
    // another content directory.
    explicit WindowRenderTest(EngineConfig config = {}) : EngineFixture(std::move(config)) {}
    void SetUp() override {
        if (!DisplayAvailable()) {
            GTEST_SKIP() << "no display";
        }
        // The modules go in before the first call of Render(), which asks the engine for its
        // service. A skip or a failed assertion in SetUp keeps the test body from running.
        InstallModules(GetEngine());
        std::string error;
        ASSERT_TRUE(Render().OpenWindow({"render test", 540, 960}, error)) << error;
    }
    RenderService& Render() { return GetEngine().GetService<RenderService>(); }

    /// Renders one frame and returns it decoded from the saved PNG.
    std::shared_ptr<Texture> Shot() {
        const std::string path = (_dir.Path() / "shot.png").string();
        // The request comes before the step because the frame run by StepFrames is the one that
        // gets saved. Moving objects are therefore one frame further on after each shot.
        Render().RequestScreenshot(path);
        StepFrames(1);
        // The variable names a directory that must already exist, as copy_file does not create it.
        // The test's name and a counter make up the file name, and files left by an earlier run
        // are overwritten.
        if (const char* keep = std::getenv("KNOCKABOUT_KEEP_SHOTS")) {  // for looking at failures
            std::filesystem::copy_file(path,
                                       std::string(keep) + "/" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                           std::to_string(++_shots) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // Binary mode keeps the PNG bytes unchanged on platforms that translate line ends.
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        std::string error;
        auto image = Texture::Decode(bytes.str(), error);
        // An ASSERT cannot be used here, since it needs a function returning void. A failed decode
        // is reported and null goes back to the caller.
        EXPECT_NE(image, nullptr) << error;
        return image;
    }
    /// The pixel at screen point (x, y), origin bottom left.
    static Rgb At(const Texture& image, float x, float y) {
        const int px = static_cast<int>(x);
        // The image's rows run from the top while y runs from the bottom, so y = 0 reads the last
        // row, 959 of 960. With four bytes a pixel, point (0, 0) of a 540 wide image starts at
        // byte 959 * 540 * 4 = 2071440. The index is not checked, so the point must lie inside the
        // image.
        const int row = image.Height() - 1 - static_cast<int>(y);
        const std::size_t i = (static_cast<std::size_t>(row) * image.Width() + px) * 4;
        return {image.Pixels()[i], image.Pixels()[i + 1], image.Pixels()[i + 2]};
    }
    RectTransform& UiRect(GameObject& parent, const std::string& name, Vector2 position, Vector2 size) {
        GameObject& object = CreateObject(name, &parent);
        auto& rect = object.AddComponent<RectTransform>();
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    }

private:
    testing::TempDir _dir;
    // Keeps the kept copies of several shots from one test apart; the first is numbered 1.
    int _shots = 0;
};

// A see-through body behind a wall shows its colour on the wall, only where it is hidden, and
// not through its own parts; the count covers its drawn and shown-through pixels.
TEST_F(WindowRenderTest, ASeeThroughBodyShowsOnlyWhereOthersHideIt) {
    GameObject& camera = CreateObject("Camera");
    camera.AddComponent<Camera>();
    camera.GetTransform().SetPosition({0, 1, -6});
    camera.GetTransform().LookAt({0, 1, 0});
    // The see-through colour is far from the blue tint of the parts, so a pixel tells which of the
    // two was drawn.
    const Color yellow{1, 0.9f, 0.1f, 1};
    const auto part = [&](const char* name, Vector3 position, float size) -> MeshRenderer& {
        GameObject& object = CreateObject(name);
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetLocalScale({size, size, size});
        auto& renderer = object.AddComponent<MeshRenderer>();
        renderer.SetMesh(PrimitiveMesh::Sphere);
        renderer.SetTint({0.2f, 0.3f, 0.9f});
        renderer.SetSeeThrough(yellow);
        return renderer;
    };
    part("Front", {1, 1, 0}, 1.2f);
    part("Back", {1, 1, 1.5f}, 2.0f);  // larger: its rim shows around Front, its middle is behind it
    // The line of sight from the camera at z = -6 to Hidden at z = 1 meets the wall's depth, z =
    // -1, after 5/7 of the way, at x = -1.07. That is well within the 2.4 wide wall around x =
    // -1.5, while the parts at x = 1 stay clear of it.
    GameObject& wall = CreateObject("Wall");
    wall.GetTransform().SetPosition({-1.5f, 1, -1});
    wall.GetTransform().SetLocalScale({2.4f, 4, 0.2f});
    wall.AddComponent<MeshRenderer>().SetTint({0.3f, 0.3f, 0.3f});
    part("Hidden", {-1.5f, 1, 1}, 1.2f);
    StepFrames(2);
    const auto image = Shot();
    ASSERT_TRUE(image);
    const Camera& cam = *Camera::Main();
    const Vector3 hidden = cam.WorldToScreenPoint({-1.5f, 1, 1});
    const Rgb onWall = At(*image, hidden.x, hidden.y);
    EXPECT_GT(onWall.r, 150) << "yellow over the grey wall";
    EXPECT_GT(onWall.g, 150);
    EXPECT_LT(onWall.b, 110);
    // Seen from the camera, the line through this point is at y = 3.24 when it reaches Hidden's
    // depth, far above that sphere. Red is compared with blue because grey keeps them close at any
    // brightness, while yellow would pull them apart.
    const Vector3 wallEdge = cam.WorldToScreenPoint({-1.5f, 2.6f, -1});
    EXPECT_LT(std::abs(At(*image, wallEdge.x, wallEdge.y).r - At(*image, wallEdge.x, wallEdge.y).b), 20)
        << "the wall is plain grey where nothing is behind it";
    // Back lies behind Front at this point, so a see-through look that ignored the body's own
    // parts would turn the pixel yellow.
    const Vector3 front = cam.WorldToScreenPoint({1, 1, 0});
    const Rgb own = At(*image, front.x, front.y);
    EXPECT_GT(own.b, own.r + 40) << "blue: the body's own parts hide each other as usual";

    // The count is asked for before the step, so that it covers the frame drawn next.
    Render().RequestSeeThroughCount();
    StepFrames(1);
    // Two visible spheres and one behind the wall, each a few thousand pixels at this distance.
    EXPECT_GT(Render().SeeThroughPixels(), 3000);
    // The limit is 129600 pixels, a quarter of the window, so a count that took in the background
    // would fail.
    EXPECT_LT(Render().SeeThroughPixels(), 540 * 960 / 4);
}

// WCAG contrast ratio of two colours given as 0..255 channels.
double Contrast(Rgb a, Rgb b) {
    // Each channel is made linear before weighing, since stored values do not grow evenly with
    // light.
    const auto luminance = [](Rgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. Equal
    // colours give 1, and black against white gives 1.05 / 0.05 = 21.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The race labels' colours on the palest backgrounds of the worlds (sky, cream track): every
// fully drawn glyph pixel has a pixel at least 4.5:1 against it within the outline's reach.
TEST_F(WindowRenderTest, OutlinedLabelsStayLegibleOnPaleBackgrounds) {
    GameObject& canvasObject = CreateObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    const Color backgrounds[] = {{0.83f, 0.92f, 1.0f}, {1.0f, 0.96f, 0.82f}, {0.7f, 0.95f, 0.55f}};
    // Labels are paired with backgrounds by index, three pairs and not nine combinations, so both
    // arrays must keep the same length.
    const Color labels[] = {{1, 1, 1}, {1, 0.85f, 0.2f}, {1, 0.86f, 0.2f}};
    for (std::size_t i = 0; i < std::size(backgrounds); ++i) {
        RectTransform& back = UiRect(canvasObject, "Back", {0, 0}, {1080, 1920});
        back.GetGameObject().AddComponent<Image>().SetColor(backgrounds[i]);
        RectTransform& rect = UiRect(canvasObject, "Label", {0, 0}, {900, 240});
        auto& text = rect.GetGameObject().AddComponent<Text>();
        text.SetText("1st JUMP");
        text.SetFontSize(120);
        text.SetColor(labels[i]);
        // At the window's half scale an outline of 7 is about 3.5 pixels wide, which is why the
        // search below reaches 4 pixels each way.
        text.SetOutline({0.1f, 0.12f, 0.28f, 1}, 7);
        StepFrames(1);
        const auto shot = Shot();
        ASSERT_TRUE(shot);
        // The cast cuts off fractions, so 0.85 becomes 216 from 216.75. The tolerance of 6 in the
        // loop takes up such differences.
        const Rgb label{static_cast<int>(labels[i].r * 255), static_cast<int>(labels[i].g * 255),
                        static_cast<int>(labels[i].b * 255)};
        const PixelRect r = rect.ScreenRect();
        int glyphPixels = 0;
        int legible = 0;
        for (float y = r.y + 2; y < r.y + r.height - 2; y += 1) {
            for (float x = r.x + 2; x < r.x + r.width - 2; x += 1) {
                const Rgb p = At(*shot, x, y);
                // Only pixels in the label's full colour count. The blended ones along a glyph's
                // edge are neither label nor outline and would blur the result.
                if (std::abs(p.r - label.r) > 6 || std::abs(p.g - label.g) > 6 ||
                    std::abs(p.b - label.b) > 6) {
                    continue;
                }
                ++glyphPixels;
                // 1 is the lowest possible ratio, so a glyph pixel with nothing but its own colour
                // around it stays at 1 and is not legible.
                double best = 1;
                for (int dy = -4; dy <= 4; ++dy) {
                    for (int dx = -4; dx <= 4; ++dx) {
                        best = std::max(best, Contrast(p, At(*shot, x + dx, y + dy)));
                    }
                }
                legible += best >= 4.5 ? 1 : 0;
            }
        }
        // Without this minimum, a label that was not drawn at all would pass the next check with 0
        // equal to 0.
        ASSERT_GT(glyphPixels, 200) << "background " << i;
        EXPECT_EQ(legible, glyphPixels) << "background " << i;
        // The pair is removed and a frame run before the next round, so that each shot holds only
        // its own background and label.
        Destroy(back.GetGameObject());
        Destroy(rect.GetGameObject());
        StepFrames(1);
    }
}

TEST_F(WindowRenderTest, ALitBoxAParticleBurstAndAButtonRender) {
    GameObject& camera = CreateObject("Camera");
    camera.AddComponent<Camera>();
    camera.GetTransform().SetPosition({0, 3, -6});
    camera.GetTransform().LookAt({0, 0.5f, 0});
    GameObject& sun = CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();
    GameObject& box = CreateObject("Box");
    box.GetTransform().SetPosition({0, 0.5f, 0});
    box.GetTransform().SetEulerAngles({0, 35, 0});
    box.GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});
    box.AddComponent<MeshRenderer>().SetTint({0.9f, 0.25f, 0.2f});
    GameObject& sparks = CreateObject("Sparks");
    sparks.GetTransform().SetPosition({-1.2f, 2.2f, 0});
    auto& particles = sparks.AddComponent<ParticleSystem>();
    // With no steady emission, the Emit call below is the only source of particles, and the first
    // shot shows the scene without them.
    particles.SetRateOverTime(0);
    particles.SetStartColor({1, 0.95f, 0.2f});
    GameObject& canvas = CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    RectTransform& button = UiRect(canvas, "Button", {0, -600}, {500, 200});
    button.GetGameObject().AddComponent<Image>().SetColor({0.2f, 0.8f, 0.3f});
    button.GetGameObject().AddComponent<Button>();
    StepFrames(2);

    // This shot must come before the burst, as it is the reference for the pixels compared around
    // the emitter.
    const auto before = Shot();
    particles.Emit(40);
    // A few frames give the particles time to spread from the emitter's position.
    StepFrames(5);
    const auto after = Shot();
    ASSERT_TRUE(before && after);

    const PixelRect r = button.ScreenRect();
    const Rgb inside = At(*after, r.x + r.width / 2, r.y + r.height / 2);
    // The image is expected unshaded: 0.2, 0.8 and 0.3 times 255 are 51, 204 and 76.5. The sun
    // must not change it.
    EXPECT_NEAR(inside.r, 51, 3);
    EXPECT_NEAR(inside.g, 204, 3);
    EXPECT_NEAR(inside.b, 77, 3);
    EXPECT_GT(std::abs(At(*after, r.x - 10, r.y + r.height / 2).g - 204), 20);  // just outside differs

    // Lit shading: the box's top and its two visible sides face the sun differently.
    const Camera& cam = *Camera::Main();
    const Transform& t = box.GetTransform();
    // The points are in the box's own space, just inside faces that lie at 0.5, and TransformPoint
    // adds the scale, turn and position. The turn of 35 degrees brings the -z face to the left and
    // the +x face to the right, both towards the camera.
    const Vector3 top = cam.WorldToScreenPoint(t.TransformPoint({0, 0.45f, 0}));
    const Vector3 left = cam.WorldToScreenPoint(t.TransformPoint({0, 0, -0.45f}));
    const Vector3 right = cam.WorldToScreenPoint(t.TransformPoint({0.45f, 0, 0}));
    const Rgb topColor = At(*after, top.x, top.y);
    const Rgb leftColor = At(*after, left.x, left.y);
    const Rgb rightColor = At(*after, right.x, right.y);
    for (const Rgb c : {topColor, leftColor, rightColor}) {
        EXPECT_GT(c.r, c.g + 30) << "the box is red";
    }
    // Three equal shades would give 0. Lumas of 150, 130 and 120 give 20 + 10 = 30 and pass; two
    // faces may match if the third differs enough.
    EXPECT_GT(std::abs(topColor.Luma() - leftColor.Luma()) + std::abs(leftColor.Luma() - rightColor.Luma()),
              25);

    // The burst changed pixels around the emitter.
    const Vector3 emitter = cam.WorldToScreenPoint({-1.2f, 2.2f, 0});
    // Samples a grid of 21 by 21 points, four pixels apart. A point counts as changed when its
    // three channel differences add up to more than 30, which leaves out slight variations.
    int changed = 0;
    for (int dy = -40; dy <= 40; dy += 4) {
        for (int dx = -40; dx <= 40; dx += 4) {
            const Rgb a = At(*before, emitter.x + dx, emitter.y + dy);
            const Rgb b = At(*after, emitter.x + dx, emitter.y + dy);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30 ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 5);
}

// A free function, so that its result can be passed to the base class while the fixture is still
// being constructed.
EngineConfig SourceContent() {
    EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
    return config;
}

/// The game's own preload scene, with a level loader whose events the test raises.
class LoadingScreenRenderTest : public WindowRenderTest {
protected:
    LoadingScreenRenderTest() : WindowRenderTest(SourceContent()) {}
};

TEST_F(LoadingScreenRenderTest, TheLoadingBarFillFollowsTheReportedProgress) {
    // The game's types are registered before the scene is loaded, as its file names components
    // that the engine alone does not know.
    RegisterGameTypes(GetEngine().Types());
    auto& loader = CreateObject("Loader").AddComponent<LevelLoader>();
    // The loader is switched off so that the events come from the test alone, in the order given
    // below.
    loader.SetEnabled(false);
    const auto load = GetEngine().Scenes().LoadSceneAsync("scenes/preload.scene.json");
    // Loading goes on over several frames, so frames are stepped until it is done, with 100 as the
    // limit that keeps a stuck load from hanging the test.
    for (int i = 0; i < 100 && !load->IsDone(); ++i) {
        StepFrames(1);
    }
    ASSERT_TRUE(load->IsDone() && !load->Failed()) << load->Error();
    Scene* preload = GetEngine().Scenes().GetSceneByPath("scenes/preload.scene.json");
    ASSERT_NE(preload, nullptr);
    const RectTransform* bar = preload->Find("LoadingCanvas/ProgressBar")->GetComponent<RectTransform>();
    const PixelRect r = bar->ScreenRect();
    const auto filledAt = [&](const Texture& image, float share) {
        const Rgb c = At(image, r.x + r.width * share, r.y + r.height / 2);
        return c.r > 200 && c.g > 150 && c.b < 120;  // the yellow fill
    };
    // Taken before LevelLoading is raised, this is the colour at the bar's place with the loading
    // canvas hidden, kept for the comparison at the end.
    const Rgb hidden = At(*Shot(), r.x + r.width * 0.1f, r.y + r.height / 2);
    loader.LevelLoading.Raise();
    for (const float progress : {0.25f, 0.6f, 1.0f}) {
        loader.LoadingProgressUpdated.Raise(progress);
        // Shot runs a single frame, so the fill has to show the new progress within that frame.
        const auto image = Shot();
        ASSERT_TRUE(image);
        // Samples lie 6 percent of the bar's width on either side of the fill's edge: for 0.25,
        // the point at 0.19 must be yellow and the one at 0.31 must not. At full progress the
        // second point would fall outside the bar, so it is left out.
        EXPECT_TRUE(filledAt(*image, progress - 0.06f)) << progress;
        if (progress < 1) {
            EXPECT_FALSE(filledAt(*image, progress + 0.06f)) << progress;
        }
    }
    loader.LevelLoaded.Raise();
    const Rgb after = At(*Shot(), r.x + r.width * 0.1f, r.y + r.height / 2);
    EXPECT_EQ(after.r, hidden.r);  // the loading canvas is hidden again
    EXPECT_EQ(after.g, hidden.g);
}

// The pause overlay and the settings over a level's colours: the buttons are drawn where they
// are pressed, and each screen covers the game behind it.
TEST_F(LoadingScreenRenderTest, ThePauseOverlayAndTheSettingsDrawTheirButtons) {
    RegisterGameTypes(GetEngine().Types());
    GameObject& canvas = CreateObject("Game");
    canvas.AddComponent<Canvas>();
    // A pale sky fills the window behind the menu, so that dimming and the darker button colours
    // stand out against it.
    UiRect(canvas, "Sky", {0, 0}, {1080, 1920})
        .GetGameObject()
        .AddComponent<Image>()
        .SetColor({0.83f, 0.92f, 1});
    std::string error;
    auto prefab = GetEngine().Assets().LoadAs<PrefabAsset>("prefabs/ui/pause-menu.prefab.json", &error);
    ASSERT_TRUE(prefab) << error;
    GameObject& menu = Instantiate(prefab->Root());
    StepFrames(1);
    // The point is in the middle across but only a quarter of the way up, away from the middle of
    // the button: one 100 high with its bottom at 200 is read at 225.
    const auto centre = [&](const std::string& path) {
        const PixelRect r =
            menu.GetTransform().Find(path)->GetGameObject().GetComponent<RectTransform>()->ScreenRect();
        return Vector2{r.x + r.width / 2, r.y + r.height / 4};
    };
    // Calls the button directly instead of sending pointer input, then runs a frame so that the
    // newly opened screen is in place before its rects are read.
    const auto press = [&](const std::string& path) {
        menu.GetTransform().Find(path)->GetGameObject().GetComponent<Button>()->Press();
        StepFrames(1);
    };
    const Vector2 pause = centre("PauseButton");
    // The sky's red is about 212, so a value under 120 can't be the sky showing where the button
    // should be.
    EXPECT_LT(At(*Shot(), pause.x, pause.y).r, 120) << "the blue pause button";
    press("PauseButton");
    const auto paused = Shot();
    ASSERT_TRUE(paused);
    const Vector2 resume = centre("Overlay/ResumeButton");
    const Rgb green = At(*paused, resume.x, resume.y);
    EXPECT_TRUE(green.g > 150 && green.r < 120) << green.r << "," << green.g << "," << green.b;
    // This corner lies away from the buttons. The bare sky has a luma of about 230, so the overlay
    // has to take away nearly half of it.
    EXPECT_LT(At(*paused, 20, 20).Luma(), 120) << "the game behind is dimmed";
    // The presses must keep this order, since each one opens the screen that holds the next button
    // looked at.
    press("Overlay/SettingsButton");
    const auto settings = Shot();
    ASSERT_TRUE(settings);
    const Vector2 reset = centre("Overlay/Settings/Box/ResetButton");
    const Rgb red = At(*settings, reset.x, reset.y);
    EXPECT_TRUE(red.r > 180 && red.g < 120) << red.r << "," << red.g << "," << red.b;
    // Reset leads to a confirmation first. The test only looks at its cancel button and presses
    // nothing there.
    press("Overlay/Settings/Box/ResetButton");
    const auto confirm = Shot();
    ASSERT_TRUE(confirm);
    const Vector2 cancel = centre("Overlay/Settings/Confirm/Box/CancelButton");
    EXPECT_GT(At(*confirm, cancel.x, cancel.y).b, 150) << "the blue cancel button";
}

}  // namespace
}  // namespace engine
