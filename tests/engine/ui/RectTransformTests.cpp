/*
 * Checks the layout arithmetic of RectTransform and the scaling of its canvas, from anchors to
 * screen pixels and back. A table of cases covers a child's rect inside a fixed parent. The
 * UiFixture tests then change the screen size and read the canvas scale, the rects and the
 * converted points. Results are read straight after each change, with no frame stepped in between.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

using testing::UiFixture;

// One layout: the child's inputs and the rect they must give. y grows upwards, so a parent at (40,
// 60) has its top right corner at (1040, 560).
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect expected;  // canvas units, inside a 1000x500 parent at (40, 60)
};

class RectTransformTest : public UiFixture, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectTransformTest, ComputesItsCanvasRectFromAnchorsPivotAndSize) {
    const RectCase& c = GetParam();
    // Anchored to the canvas corner with its pivot at its own corner, the parent's anchored
    // position is simply where its lower left lies.
    RectTransform& parent = Rect("Parent", {0, 0}, {1000, 500}, nullptr, {0, 0});
    parent.SetPivot({0, 0});
    parent.SetAnchoredPosition({40, 60});
    RectTransform& rect = Rect("Child", c.anchoredPosition, c.sizeDelta, &parent.GetGameObject());
    rect.SetAnchorMin(c.anchorMin);
    rect.SetAnchorMax(c.anchorMax);
    rect.SetPivot(c.pivot);
    // Size is the parent's size times the anchor span, plus sizeDelta; the pivot is then placed at
    // its share of that span. StretchedInset: width 1000 - 20 = 980, pivot at 40 + 500 = 540, so x
    // = 540 - 490 = 50.
    const UiRect r = rect.CanvasRect();
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
    // The local rect is measured from the pivot: a centred 100 x 50 child starts at (-50, -25).
    const UiRect local = rect.Rect();
    EXPECT_FLOAT_EQ(local.x, -c.pivot.x * c.expected.width);
    EXPECT_FLOAT_EQ(local.y, -c.pivot.y * c.expected.height);
}

// The last argument names each test after its case. GoogleTest wants such names unique and made of
// letters and digits, so a new case needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectTransformTest,
    ::testing::Values(
        RectCase{
            "CentredPoint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {490, 285, 100, 50}},
        RectCase{"CentredShifted",
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {10, -20},
                 {100, 50},
                 {500, 265, 100, 50}},
        RectCase{"BottomLeftPivotAtCorner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {100, 50}, {45, 65, 100, 50}},
        RectCase{"TopRightPivotAtCorner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50}, {940, 510, 100, 50}},
        RectCase{"Stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {40, 60, 1000, 500}},
        RectCase{"StretchedInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {50, 80, 980, 460}},
        RectCase{"BottomHalfStrip", {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {40, 60, 1000, 250}},
        RectCase{"StretchedWidthPivotLeft",
                 {0, 0.5f},
                 {1, 0.5f},
                 {0, 0.5f},
                 {0, 0},
                 {0, 100},
                 {40, 260, 1000, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, ScaleFactorFollowsTheReferenceResolution) {
    struct Case {
        int width, height;
        float scale;
    };
    // The last case has unequal ratios, 1 for width and 0.5 for height, and expects their
    // geometric mean, about 0.707. The others keep the reference shape, so both ratios agree.
    for (const Case c : {Case{1080, 1920, 1.0f}, Case{540, 960, 0.5f}, Case{2160, 3840, 2.0f},
                         Case{1080, 960, std::sqrt(0.5f)}}) {
        GetEngine().GetService<RenderService>().SetScreenSize(c.width, c.height);
        EXPECT_NEAR(GetCanvas().ScaleFactor(), c.scale, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(GetCanvas().Size().x * GetCanvas().ScaleFactor(), static_cast<float>(c.width), 1e-3f);
    }
}

// Expand fits the whole reference rect on any screen: the smaller ratio wins, and the canvas grows
// along the longer side (landscape, very tall phones).
TEST_F(UiFixture, ExpandFitsTheReferenceRectOnEveryScreenShape) {
    GetCanvas().SetScreenMatchMode(ScreenMatchMode::Expand);
    struct Case {
        int width, height;
        float scale;
        Vector2 size;
    };
    // For 1920 x 1080 the ratios are 1.778 and 0.5625. The smaller wins, giving a canvas 1920 /
    // 0.5625 = 3413.33 wide and 1080 / 0.5625 = 1920 high.
    for (const Case c : {Case{1080, 1920, 1.0f, {1080, 1920}}, Case{1920, 1080, 0.5625f, {3413.33f, 1920}},
                         Case{1080, 2520, 1.0f, {1080, 2520}}, Case{540, 720, 0.375f, {1440, 1920}}}) {
        GetEngine().GetService<RenderService>().SetScreenSize(c.width, c.height);
        EXPECT_NEAR(GetCanvas().ScaleFactor(), c.scale, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(GetCanvas().Size().x, c.size.x, 0.05f) << c.width << "x" << c.height;
        EXPECT_NEAR(GetCanvas().Size().y, c.size.y, 0.05f) << c.width << "x" << c.height;
    }
}

TEST_F(UiFixture, ScreenRectsAndLocalPointsUseTheScaleFactor) {
    GetEngine().GetService<RenderService>().SetScreenSize(540, 960);  // scale 0.5
    RectTransform& rect = Rect("Box", {100, 200}, {300, 100});
    const PixelRect screen = rect.ScreenRect();
    // The canvas is still 1080 x 1920 units, centre (540, 960). The box's centre lies at (640,
    // 1160), its lower left at (490, 1110), which is pixel (245, 555).
    EXPECT_FLOAT_EQ(screen.x, (540 + 100 - 150) * 0.5f);
    EXPECT_FLOAT_EQ(screen.y, (960 + 200 - 50) * 0.5f);
    EXPECT_FLOAT_EQ(screen.width, 150);
    Vector2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rect, {320, 580}, nullptr, local));
    EXPECT_EQ(local, Vector2(0, 0));  // the pivot
    // Ten pixels right and twenty down from the pivot at (320, 580) become (20, -40) once divided
    // by 0.5.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rect, {330, 560}, nullptr, local));
    EXPECT_EQ(local, Vector2(20, -40));
    // The left edge is at pixel 245, so 250 is inside and 240 is not; y = 560 lies within 555 to
    // 605 for both.
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(rect, {250, 560}));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rect, {240, 560}));
}

TEST_F(UiFixture, ARectOutsideACanvasHasNoLocalPoints) {
    GameObject& loose = CreateObject("Loose");
    auto& rect = loose.AddComponent<RectTransform>();
    Vector2 local;
    // The false return is the whole answer here; local must not be read after it.
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(rect, {1, 1}, nullptr, local));
}

}  // namespace
}  // namespace engine
