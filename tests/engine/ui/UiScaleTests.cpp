/*
 * Covers the local scale of UI objects: it changes what is drawn and what pointers hit, while the
 * layout rect stays the same. Scales multiply down from the canvas through each parent, and every
 * one of them acts about its own object's pivot. The parameterised cases check the drawn rect, the
 * way back from pixels to local points, and raycasts. Later tests cover collapsed scales, text
 * glyphs, and controllers loaded from the content folder that animate scale and alpha.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/AnimModule.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

using testing::UiFixture;

void ExpectRect(const UiRect& r, const UiRect& expected) {
    EXPECT_FLOAT_EQ(r.x, expected.x);
    EXPECT_FLOAT_EQ(r.y, expected.y);
    EXPECT_FLOAT_EQ(r.width, expected.width);
    EXPECT_FLOAT_EQ(r.height, expected.height);
}

void SetScale(GameObject& object, float xy) {
    object.GetTransform().SetLocalScale({xy, xy, 1});
}

/// Bounds of everything in a draw list (pixels).
PixelRect Bounds(const DrawList2D& list) {
    // The extremes start inverted so that the first quad replaces all four. An empty list would
    // give a width and height of -2e9, so callers check the quad count beforehand.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Quad2D& q : list.Quads()) {
        x0 = std::min(x0, q.rect.x);
        y0 = std::min(y0, q.rect.y);
        x1 = std::max(x1, q.rect.x + q.rect.width);
        y1 = std::max(y1, q.rect.y + q.rect.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

struct ScaleCase {
    const char* name;
    Vector2 pivot;
    float canvasScale, panelScale, ownScale;
    UiRect drawn;  // canvas units
};

// A 600x400 panel centred on the canvas (layout 240,760 .. 840,1160) holds a 200x100 box whose
// pivot sits 100,100 from the panel's bottom left corner (canvas point 340,860).
class UiScaleTest : public UiFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(UiScaleTest, DrawsAndHitsTheRectScaledAboutThePivots) {
    const ScaleCase& c = GetParam();
    GetEngine().GetService<RenderService>().SetScreenSize(540, 960);  // 0.5 pixels per unit
    RectTransform& panel = Target("Panel", {0, 0}, {600, 400});
    RectTransform& box = Target("Box", {100, 100}, {200, 100}, &panel.GetGameObject());
    // Target anchors the box at the panel's centre; moving both anchors to the panel's corner
    // makes 100,100 count from the bottom left.
    box.SetAnchorMin({0, 0});
    box.SetAnchorMax({0, 0});
    box.SetPivot(c.pivot);
    SetScale(CanvasObject(), c.canvasScale);
    SetScale(panel.GetGameObject(), c.panelScale);
    SetScale(box.GetGameObject(), c.ownScale);

    const UiRect layout = box.CanvasRect();
    EXPECT_FLOAT_EQ(layout.width, 200);  // layout ignores scale
    ExpectRect(box.ScaledCanvasRect(), c.drawn);
    const PixelRect screen = box.ScreenRect();
    // Pixels are the drawn canvas rect times the scale factor of 0.5, so object scale and canvas
    // scale factor both apply.
    ExpectRect({screen.x, screen.y, screen.width, screen.height},
               {c.drawn.x * 0.5f, c.drawn.y * 0.5f, c.drawn.width * 0.5f, c.drawn.height * 0.5f});
    // The three scales multiply: a half panel with a half box gives 0.25. The cases use powers of
    // two, so the exact comparison holds.
    const float total = c.canvasScale * c.panelScale * c.ownScale;
    EXPECT_EQ(box.UiScale(), Vector2(total, total));

    // Local points map back into the unscaled layout space.
    Vector2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(box, box.ScreenPivot(), nullptr, local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // The drawn corner must map to the corner of the unscaled rect. At half scale about the centre
    // it is drawn 50 units left of the pivot, yet the local x is -100.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(box, {screen.x, screen.y}, nullptr, local));
    EXPECT_NEAR(local.x, box.Rect().x, 1e-2f);
    EXPECT_NEAR(local.y, box.Rect().y, 1e-2f);

    const EventSystem& events = GetEngine().GetService<EventSystem>();
    const Vector2 inside{screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f};
    EXPECT_EQ(events.Raycast(inside), box.GetComponent<Image>());
    // One pixel past the right edge the ray may meet the panel or nothing at all, so the check
    // only rules out the box.
    const Vector2 justOutside{screen.x + screen.width + 1, screen.y + screen.height * 0.5f};
    EXPECT_NE(events.Raycast(justOutside), box.GetComponent<Image>());
}

// The box's pivot lies at 340,860. Halving the panel about its centre at 540,960 moves that point
// to 440,910, and the halved 100x50 box around it starts at 390,885. Doubling the canvas moves it
// to 140,760, so the 400x200 box starts at -60,660.
INSTANTIATE_TEST_SUITE_P(
    Scales, UiScaleTest,
    ::testing::Values(
        ScaleCase{"One", {0.5f, 0.5f}, 1, 1, 1, {240, 810, 200, 100}},
        ScaleCase{"HalfAboutCentre", {0.5f, 0.5f}, 1, 1, 0.5f, {290, 835, 100, 50}},
        ScaleCase{"HalfAboutBottomLeft", {0, 0}, 1, 1, 0.5f, {340, 860, 100, 50}},
        ScaleCase{"HalfAboutTopRight", {1, 1}, 1, 1, 0.5f, {240, 810, 100, 50}},
        ScaleCase{"HalfPanelMovesItTowardsThePanelCentre", {0.5f, 0.5f}, 1, 0.5f, 1, {390, 885, 100, 50}},
        ScaleCase{"HalfPanelAndHalfBox", {0.5f, 0.5f}, 1, 0.5f, 0.5f, {415, 897.5f, 50, 25}},
        ScaleCase{"DoubleCanvasAboutItsCentre", {0.5f, 0.5f}, 2, 1, 1, {-60, 660, 400, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, AZeroScaleDrawsNothingAndLetsPointersThrough) {
    RectTransform& below = Target("Below", {0, 0}, {1000, 1000});
    RectTransform& panel = Target("Panel", {0, 0}, {600, 400});
    RectTransform& buttonRect = Target("Button", {0, 0}, {200, 100}, &panel.GetGameObject());
    int clicks = 0;
    buttonRect.GetGameObject().AddComponent<Button>().OnClick().Add([&] { ++clicks; });
    RectTransform& label = Rect("Label", {0, 0}, {200, 100}, &buttonRect.GetGameObject());
    label.GetGameObject().AddComponent<Text>().SetText("Go");
    const EventSystem& events = GetEngine().GetService<EventSystem>();
    // The four are the images of Below, Panel and Button plus the label's text, so the setup is
    // known to draw before anything is collapsed.
    ASSERT_EQ(events.DrawOrder().size(), 4u);

    // Zero on a single axis is enough to leave no area, so each axis is tried alone as well as
    // both together.
    for (const Vector3 collapsed : {Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1)}) {
        panel.GetGameObject().GetTransform().SetLocalScale(collapsed);
        // Collapsing the panel takes the button and its label out of the draw order too, although
        // their own scales are still 1.
        EXPECT_EQ(events.DrawOrder(), std::vector<Graphic*>{below.GetComponent<Image>()});
        EXPECT_EQ(events.Raycast({540, 960}), below.GetComponent<Image>());
        EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(buttonRect, {540, 960}));
        Vector2 local;
        // A zero scale has no inverse, so no local point exists and the call returns false.
        EXPECT_FALSE(
            RectTransform::ScreenPointToLocalPointInRectangle(buttonRect, {540, 960}, nullptr, local));
        // The touch now lands on Below, which has no click handler, and the button's count must
        // stay at 0 through all three rounds.
        Down(1, {540, 960});
        Up(1, {540, 960});
    }
    EXPECT_EQ(clicks, 0);

    SetScale(panel.GetGameObject(), 0.5f);  // the button now covers 490..590 x 935..985
    Down(1, {580, 980});
    Up(1, {580, 980});
    EXPECT_EQ(clicks, 1);
    Down(1, {620, 960});  // inside the unscaled button, outside the drawn one
    Up(1, {620, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, TextGlyphsScaleWithTheirRect) {
    RectTransform& rect = Rect("Label", {0, 0}, {600, 200});
    Text& text = rect.GetGameObject().AddComponent<Text>();
    text.SetText("Go");
    text.SetFontSize(80);
    // Sets the scale, lays the text out into a fresh list and returns the bounds of its two
    // glyphs, so each call is independent of the one before.
    const auto glyphs = [&](float x, float y) {
        rect.GetGameObject().GetTransform().SetLocalScale({x, y, 1});
        DrawList2D list;
        text.Populate(list, std::nullopt);
        EXPECT_EQ(list.Quads().size(), 2u);
        return Bounds(list);
    };
    const PixelRect full = glyphs(1, 1);
    const PixelRect half = glyphs(0.5f, 0.5f);
    EXPECT_NEAR(half.width, full.width / 2, 0.5f);
    EXPECT_NEAR(half.height, full.height / 2, 0.5f);
    EXPECT_NEAR(half.x + half.width / 2, full.x + full.width / 2, 0.5f);  // centred on the pivot
    // Only the x axis is halved, which shows that the axes act separately: the width halves and
    // the height stays.
    const PixelRect squashed = glyphs(0.5f, 1);
    EXPECT_NEAR(squashed.width, full.width / 2, 0.5f);
    EXPECT_NEAR(squashed.height, full.height, 0.5f);
}

/// The UI fixture over the shipped content, with animation installed.
class UiAnimationTest : public UiFixture {
protected:
    // The base needs the config before any part of this object is built, which is why
    // ShippedContent is static. Animation is installed after the base has set up input, rendering
    // and UI.
    UiAnimationTest() : UiFixture(ShippedContent()) { InstallAnimation(GetEngine()); }

    static EngineConfig ShippedContent() {
        EngineConfig config;
        config.contentDir = KNOCKABOUT_CONTENT_DIR;
        return config;
    }

    Animator& Animate(GameObject& object, const std::string& controller) {
        std::string error;
        auto loaded = GetEngine().Assets().LoadAs<AnimatorController>(controller, &error);
        // A failed load is recorded with its error text but does not stop the test, so the
        // animator is then given the empty result.
        EXPECT_TRUE(loaded) << error;
        Animator& animator = object.AddComponent<Animator>();
        animator.SetController(loaded);
        return animator;
    }
};

TEST_F(UiAnimationTest, TheHintControllerHidesShowsAndHidesImagesAndLabels) {
    RectTransform& image = Target("ImageHint", {0, -300}, {400, 100});
    RectTransform& label = Rect("LabelHint", {0, 300}, {400, 100});
    label.GetGameObject().AddComponent<Text>().SetText("Jump!");
    // Listed in creation order, image first, because the vector is later compared directly with
    // the draw order.
    const std::vector<Graphic*> graphics{image.GetComponent<Image>(), label.GetComponent<Text>()};
    Animator& imageAnimator = Animate(image.GetGameObject(), "anim/hint.controller.json");
    Animator& labelAnimator = Animate(label.GetGameObject(), "anim/hint.controller.json");
    const EventSystem& events = GetEngine().GetService<EventSystem>();

    StepFrames(2);  // Hidden: scale 0, alpha 0
    EXPECT_TRUE(events.DrawOrder().empty());
    // This is the centre of the image hint, 300 below the canvas centre. Nothing else lies there,
    // so a hidden hint leaves the ray with no hit.
    EXPECT_EQ(events.Raycast({540, 660}), nullptr);
    for (const Graphic* graphic : graphics) {
        EXPECT_EQ(graphic->GetColor().a, 0);
        EXPECT_EQ(graphic->Rect()->UiScale(), Vector2(0, 0));
    }

    imageAnimator.Play("Show");
    labelAnimator.Play("Show");
    // A tenth of a second falls inside the transition. The wide bounds only ask for a value
    // between hidden and shown, so they do not depend on the exact curve.
    StepSeconds(0.1);
    for (const Graphic* graphic : graphics) {
        EXPECT_GT(graphic->GetColor().a, 0.1f);
        EXPECT_LT(graphic->GetColor().a, 0.9f);
        EXPECT_GT(graphic->Rect()->UiScale().x, 0.05f);
        EXPECT_LT(graphic->Rect()->UiScale().x, 0.95f);
    }
    // By 0.7 seconds in all, the transition has finished, and alpha and scale must have reached
    // exactly 1.
    StepSeconds(0.6);
    EXPECT_EQ(events.DrawOrder(), graphics);
    EXPECT_EQ(events.Raycast({540, 660}), graphics[0]);
    for (const Graphic* graphic : graphics) {
        EXPECT_FLOAT_EQ(graphic->GetColor().a, 1);
        EXPECT_EQ(graphic->Rect()->UiScale(), Vector2(1, 1));
        // At full scale the drawn rect and the layout rect must coincide again, leaving no offset
        // from the animation.
        ExpectRect(graphic->Rect()->ScaledCanvasRect(), graphic->Rect()->CanvasRect());
    }

    imageAnimator.Play("Hide");
    labelAnimator.Play("Hide");
    StepSeconds(0.6);
    EXPECT_TRUE(events.DrawOrder().empty());
}

TEST_F(UiAnimationTest, AnEndScreenControllerOnTheCanvasFadesAndScalesTheWholeScreen) {
    RectTransform& panel = Target("Win", {0, 0}, {800, 600});
    const Image& image = *panel.GetComponent<Image>();
    // The animator sits on the canvas object and not on the panel, so the panel's fade and scale
    // must come down from its parent. That is why the test reads the colour used for drawing and
    // the scaled rect.
    Animator& animator = Animate(CanvasObject(), "anim/end-screen.controller.json");
    StepFrames(2);  // Idle: full size and colour
    ExpectRect(panel.ScaledCanvasRect(), panel.CanvasRect());

    animator.Play("WinScreenShow");
    StepSeconds(0.1);
    EXPECT_LT(image.DrawColor().a, 0.9f);
    EXPECT_GT(image.DrawColor().a, 0.1f);
    EXPECT_LT(panel.ScaledCanvasRect().width, 800);
    // The panel is centred on the canvas, so scaling the canvas narrows it below 800 units while
    // its centre stays at 540.
    EXPECT_NEAR(panel.ScaledCanvasRect().Center().x, 540, 1e-3f);
    StepSeconds(0.7);
    EXPECT_FLOAT_EQ(image.DrawColor().a, 1);
    ExpectRect(panel.ScaledCanvasRect(), panel.CanvasRect());
}

}  // namespace
}  // namespace engine
