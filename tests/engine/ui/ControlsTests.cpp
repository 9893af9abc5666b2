/*
 * Exercises sliders, filled images, text, scroll views and calls bound by name, on the 1080x1920
 * canvas where one unit is one pixel. Controls are driven either through their setters or by
 * queued touches, each of which runs a frame before the result is read. Results are checked as
 * canvas rects or draw list quads, so the expected numbers follow from a control's size and its
 * place around the centre at 540,960.
 */
#include <gtest/gtest.h>

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCall.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

using testing::UiFixture;

/// Counts calls made by name from UI bindings.
class CallTarget : public Component {
public:
    void Hit() { ++hits; }
    void HitWith(int value) { lastValue = value; }
    int hits = 0;
    int lastValue = 0;
    // The strings given here are the ones a UiCall's _method is matched against; the type must
    // also be registered with the engine, as the last test does first.
    static void Reflect(TypeBuilder<CallTarget>& type) {
        type.Method("Hit", &CallTarget::Hit).Method("HitWith", &CallTarget::HitWith);
    }
};

class ControlsTest : public UiFixture {
protected:
    /// A 400x40 slider at the canvas centre (x 340..740) with a fill and a handle.
    Slider& MakeSlider() {
        RectTransform& bar = Target("Bar", {0, 0}, {400, 40});
        fill = &Rect("Fill", {0, 0}, {0, 0}, &bar.GetGameObject());
        // Both anchors sit on the bar's left edge and the size is zero, so the fill starts with no
        // width but the bar's full height. Its width then comes from the slider alone: at 0.25 it
        // is 100 of the bar's 400 units.
        fill->SetAnchorMin({0, 0});
        fill->SetAnchorMax({0, 1});
        fill->SetPivot({0, 0.5f});
        handle = &Rect("Handle", {0, 0}, {40, 40}, &bar.GetGameObject());
        Slider& slider = bar.GetGameObject().AddComponent<Slider>();
        slider.SetParts(fill, handle);
        return slider;
    }
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
};

TEST_F(ControlsTest, SliderValuesClampAndMoveTheFillAndHandle) {
    Slider& slider = MakeSlider();
    std::vector<float> changes;
    slider.OnValueChanged.Add([&](float v) { changes.push_back(v); });
    slider.SetValue(0.25f);
    EXPECT_FLOAT_EQ(fill->CanvasRect().width, 100);
    EXPECT_FLOAT_EQ(handle->CanvasRect().Center().x, 340 + 100);
    // The range is still 0 to 1, so 7 is stored as 1 and the event carries the clamped value.
    slider.SetValue(7);
    EXPECT_FLOAT_EQ(slider.Value(), 1);
    EXPECT_FLOAT_EQ(fill->CanvasRect().width, 400);
    slider.SetValue(1);  // unchanged: no event
    // The current value 1 lies within the new range, so changing the range adds no event. With the
    // last argument true, 3.4 becomes the whole number 3, which is 0.3 of the range.
    slider.SetRange(0, 10, true);
    slider.SetValue(3.4f);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 1, 3}));
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.3f);
}

TEST_F(ControlsTest, DraggingASliderSetsItsValueUnlessNotInteractable) {
    Slider& slider = MakeSlider();
    // The press alone sets the value: (440 - 340) / 400 = 0.25, with no drag needed.
    Down(1, {440, 960});
    EXPECT_FLOAT_EQ(slider.Value(), 0.25f);
    // The finger is far outside the bar, yet the slider still follows it and clamps at its right
    // end.
    Drag(1, {2000, 960});
    EXPECT_FLOAT_EQ(slider.Value(), 1);
    Up(1, {2000, 960});
    slider.SetInteractable(false);
    // This is the bar's left end, which would give 0 if the slider still took input.
    Down(1, {340, 960});
    EXPECT_FLOAT_EQ(slider.Value(), 1);
}

TEST_F(ControlsTest, AFilledImageShowsItsShareFromTheLeft) {
    RectTransform& rect = Target("Bar", {0, 0}, {400, 40});
    Image& image = *rect.GetComponent<Image>();
    image.SetType(ImageType::Filled);
    // The quad is cut to 0.4 x 400 = 160 units and its texture range to 0.4 as well, so the
    // picture is cropped and not squeezed.
    image.SetFillAmount(0.4f);
    DrawList2D list;
    image.Populate(list, std::nullopt);
    ASSERT_EQ(list.Quads().size(), 1u);
    EXPECT_FLOAT_EQ(list.Quads()[0].rect.x, 340);
    EXPECT_FLOAT_EQ(list.Quads()[0].rect.width, 160);
    EXPECT_FLOAT_EQ(list.Quads()[0].uvMax.x, 0.4f);
    // A negative amount counts as nothing to show, which means no quad at all, not one of zero or
    // negative width.
    image.SetFillAmount(-1);
    list.Clear();
    image.Populate(list, std::nullopt);
    EXPECT_TRUE(list.Quads().empty());
}

TEST_F(ControlsTest, TextLaysOutGlyphsInsideItsRectByAlignment) {
    RectTransform& rect = Rect("Label", {0, 0}, {600, 200});
    Text& text = rect.GetGameObject().AddComponent<Text>();
    text.SetText("Go");
    text.SetFontSize(80);
    // Lays the text out afresh for one alignment and returns the left edge of its first glyph. The
    // empty check keeps front() from being called on an empty list after the count check has
    // failed.
    const auto glyphsMinX = [&](TextAnchor anchor) {
        text.SetAlignment(anchor);
        DrawList2D list;
        text.Populate(list, std::nullopt);
        EXPECT_EQ(list.Quads().size(), 2u);
        return list.Quads().empty() ? 0.0f : list.Quads().front().rect.x;
    };
    const float left = glyphsMinX(TextAnchor::MiddleLeft);
    const float centre = glyphsMinX(TextAnchor::MiddleCenter);
    const float right = glyphsMinX(TextAnchor::MiddleRight);
    // The label spans 240 to 840, so left-aligned text starts near 240. The loose margins leave
    // room for the font's own glyph metrics.
    EXPECT_NEAR(left, 240, 10);
    EXPECT_GT(centre, left + 150);
    EXPECT_GT(right, centre + 150);
    EXPECT_FALSE(text.RaycastTarget());
}

TEST_F(ControlsTest, AHorizontalScrollViewStaysWithinItsContent) {
    RectTransform& viewport = Target("Viewport", {0, 0}, {400, 200});
    // Anchor and pivot are both on the left edge, so position 0 lines the content up with the
    // viewport at x 340. The travel is 1000 - 400 = 600 units.
    RectTransform& content = Rect("Content", {0, 0}, {1000, 200}, &viewport.GetGameObject(), {0, 0.5f});
    content.SetPivot({0, 0.5f});
    ScrollRect& scroll = viewport.GetGameObject().AddComponent<ScrollRect>();
    scroll.SetParts(&content, nullptr);
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0);
    Down(1, {700, 960});
    Drag(1, {400, 960});  // 300 to the left: content scrolls right by half its travel
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0.5f);
    // The finger is now 1200 units left of the press, twice the travel, and the content stops at
    // its end.
    Drag(1, {-500, 960});
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(content.CanvasRect().x, 340 - 600);
    Drag(1, {3000, 960});
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0);
    // A quarter of the 600 units of travel moves the content 150 to the left.
    scroll.SetHorizontalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content.CanvasRect().x, 340 - 150);
}

TEST_F(ControlsTest, AFlickedScrollViewGlidesOnSlowsDownAndAPressStopsIt) {
    RectTransform& viewport = Target("Viewport", {0, 0}, {400, 200});
    RectTransform& content = Rect("Content", {0, 0}, {4000, 200}, &viewport.GetGameObject(), {0, 0.5f});
    content.SetPivot({0, 0.5f});
    ScrollRect& scroll = viewport.GetGameObject().AddComponent<ScrollRect>();
    scroll.SetParts(&content, nullptr);
    Down(1, {700, 960});
    // Six moves shift the content 240 of its 3600 units of travel, about 0.07, which leaves plenty
    // of room to glide.
    for (float x = 660; x >= 460; x -= 40) {
        Drag(1, {x, 960});  // 40 units a frame: 2400 a second to the left
    }
    Up(1, {460, 960});
    const float released = scroll.HorizontalNormalizedPosition();
    EXPECT_GT(scroll.Velocity(), 1000);
    StepFrames(10);
    const float glided = scroll.HorizontalNormalizedPosition();
    EXPECT_GT(glided, released) << "the content glides on after the finger left";
    const float slower = scroll.Velocity();
    EXPECT_LT(slower, 2400);
    StepFrames(5);
    EXPECT_LT(scroll.Velocity(), slower) << "and slows down";
    Down(2, {600, 960});
    // Read after the frame in which the press arrived, so the checks that follow compare only
    // frames with the finger held down.
    const float stopped = scroll.HorizontalNormalizedPosition();
    StepFrames(5);
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), stopped) << "a press stops it";
    Up(2, {600, 960});
    // A long run after the release checks that the content does not end up past its last position.
    StepFrames(600);
    EXPECT_LE(scroll.HorizontalNormalizedPosition(), 1);
}

TEST_F(ControlsTest, BoundCallsRunByNameAndMissingOnesAreLogged) {
    GetEngine().Types().Register<CallTarget>("Test.CallTarget");
    CallTarget& target = CreateObject("Target").AddComponent<CallTarget>();
    UiCall plain;
    plain._target = Ref<Component>(&target);
    plain._method = "Hit";
    UiCall withArgument = plain;
    withArgument._method = "HitWith";
    withArgument._intArgument = 4;
    UiCall unknown = plain;
    unknown._method = "Missing";
    plain.Invoke();
    withArgument.Invoke();
    // An unknown method is logged and not thrown, so the test carries on and the hit count stays
    // at 1.
    unknown.Invoke();
    EXPECT_EQ(target.hits, 1);
    EXPECT_EQ(target.lastValue, 4);
    EXPECT_TRUE(Logged().Contains("no method 'Missing'", LogLevel::Error));
    UiCall orphan;
    orphan._method = "Hit";
    orphan.Invoke();
    EXPECT_TRUE(Logged().Contains("has no target", LogLevel::Error));
}

}  // namespace
}  // namespace engine
