/*
 * Follows touches from the input queue through the event system to the handlers they should reach.
 * Recorders on several rects write into one shared log, so a test can compare the order of events
 * across objects as well as their kind. Most touches run a frame each; where two must fall in the
 * same frame they are queued directly on the device before a single step. Buttons are checked
 * through their click listeners instead of the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

using testing::UiFixture;

/// Writes every pointer event it receives into a shared log as "name:event:pointer".
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IDragHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler {
public:
    // The log is borrowed from the fixture and shared by its recorders, so it must still exist
    // whenever an event is delivered.
    explicit PointerRecorder(std::vector<std::string>& log) : _log(&log) {}
    void OnPointerDown(PointerEventData& e) override { Record("down", e); }
    void OnDrag(PointerEventData& e) override {
        Record("drag", e);
        lastDelta = e.delta;
    }
    void OnPointerUp(PointerEventData& e) override { Record("up", e); }
    void OnPointerClick(PointerEventData& e) override { Record("click", e); }
    Vector2 lastDelta;

private:
    void Record(const char* what, const PointerEventData& e) {
        // The number written is the event's pointerId, not the finger id that was queued: finger
        // 100 can appear as pointer 0.
        _log->push_back(Name() + ":" + what + ":" + std::to_string(e.pointerId));
    }
    std::vector<std::string>* _log;
};

class EventSystemTest : public UiFixture {
protected:
    PointerRecorder& Recorder(RectTransform& rect) {
        return rect.GetGameObject().AddComponent<PointerRecorder>(log);
    }
    std::vector<std::string> log;
};

TEST_F(EventSystemTest, APressGoesToTheTopmostTargetAndClicksWhenReleasedOverIt) {
    Recorder(Target("Below", {0, 0}, {400, 400}));
    Recorder(Target("Above", {100, 0}, {400, 400}));  // drawn later, so on top where they overlap
    // Below covers x 340 to 740 and Above 440 to 840, so 640 lies on both while 400 lies on Below
    // alone.
    Down(1, {640, 960});
    Up(1, {640, 960});
    // Finger 2 is logged as pointer 0 again, because the first finger has already lifted and its
    // number is free.
    Down(2, {400, 960});
    Up(2, {400, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"Above:down:0", "Above:up:0", "Above:click:0", "Below:down:0",
                                             "Below:up:0", "Below:click:0"}));
}

TEST_F(EventSystemTest, DragsAndTheReleaseStayWithThePressedTargetButAClickNeedsTheSameTarget) {
    PointerRecorder& a = Recorder(Target("A", {-300, 0}, {200, 200}));
    Recorder(Target("B", {300, 0}, {200, 200}));
    Down(1, {240, 960});
    // A covers x 140 to 340 and B 740 to 940. This point is on neither, and the next is B's
    // centre, yet the events keep going to A and B hears nothing.
    Drag(1, {600, 960});
    Drag(1, {840, 980});
    Up(1, {840, 980});
    EXPECT_EQ(log, (std::vector<std::string>{"A:down:0", "A:drag:0", "A:drag:0", "A:up:0"}));
    // The delta runs from the previous position, not from the press: 840 - 600 = 240 and 980 - 960
    // = 20.
    EXPECT_EQ(a.lastDelta, Vector2(240, 20));
}

TEST_F(EventSystemTest, HandlersAreFoundUpTheHierarchyFromTheHitGraphic) {
    RectTransform& parent = Rect("Parent", {0, 0}, {600, 600});
    Recorder(parent);
    // The child has an image but no handler, and the parent a handler but no graphic, so the press
    // must hit the one and climb to the other.
    Target("Child", {0, 0}, {100, 100}, &parent.GetGameObject());
    Down(1, {540, 960});
    Up(1, {540, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"Parent:down:0", "Parent:up:0", "Parent:click:0"}));
}

TEST_F(EventSystemTest, TwoTouchesAreTwoPointers) {
    Recorder(Target("Left", {-300, 0}, {200, 200}));
    Recorder(Target("Right", {300, 0}, {200, 200}));
    // Both presses fall in one frame, and pointer numbers are handed out in the order the fingers
    // arrived.
    Device().QueueFingerDown(100, {240, 960});
    Device().QueueFingerDown(200, {840, 960});
    StepFrames(1);
    Drag(200, {850, 960});
    // Lifting pointer 0 does not renumber the other touch, which remains pointer 1 until its own
    // release.
    Up(100, {240, 960});
    Up(200, {850, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"Left:down:0", "Right:down:1", "Right:drag:1", "Left:up:0",
                                             "Left:click:0", "Right:up:1", "Right:click:1"}));
}

TEST_F(EventSystemTest, ATapWithinOneFrameStillPressesAndClicks) {
    Recorder(Target("Quick", {0, 0}, {200, 200}));
    Device().QueueFingerDown(1, {540, 960});
    Device().QueueFingerUp(1, {540, 960});
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Quick:down:0", "Quick:up:0", "Quick:click:0"}));
}

TEST_F(EventSystemTest, NothingIsHitOutsideTargetsOnDisabledCanvasesOrOutsideMasks) {
    // The mask leaves only x 440 to 640 of the 1000 units wide child open to touches.
    RectTransform& viewport = Rect("Viewport", {0, 0}, {200, 200});
    viewport.GetGameObject().AddComponent<Mask>();
    Recorder(Target("Wide", {0, 0}, {1000, 200}, &viewport.GetGameObject()));
    RectTransform& noHits = Target("NoHits", {0, 500}, {200, 200});
    noHits.GetComponent<Image>()->SetRaycastTarget(false);
    Recorder(noHits);
    Down(1, {900, 960});  // on "Wide" but outside its mask
    Up(1, {900, 960});
    Down(2, {540, 1460});
    Up(2, {540, 1460});
    EXPECT_TRUE(log.empty());
    // The same child is pressed inside the mask, and its down, up and click make the three
    // entries. This shows that the earlier silence came from the mask and not from the setup.
    Down(3, {540, 960});
    Up(3, {540, 960});
    EXPECT_EQ(log.size(), 3u);
    log.clear();
    GetCanvas().SetEnabled(false);
    Down(4, {540, 960});
    Up(4, {540, 960});
    EXPECT_TRUE(log.empty());
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhileInteractableAndListenersComeAndGo) {
    RectTransform& rect = Target("Button", {0, 0}, {300, 120});
    auto& button = rect.GetGameObject().AddComponent<Button>();
    int clicks = 0;
    const HandlerId id = button.OnClick().Add([&] { ++clicks; });
    Down(1, {540, 960});
    Up(1, {540, 960});
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(false);
    Down(1, {540, 960});
    Up(1, {540, 960});
    EXPECT_EQ(clicks, 1);
    // The dimming shows in the colour used for drawing.
    EXPECT_EQ(rect.GetComponent<Image>()->DrawColor().a, 0.6f);  // dimmed

    // The button is made interactable again before the last press, so only the removed listener
    // can explain why the count stays at 1.
    button.SetInteractable(true);
    button.OnClick().Remove(id);
    Down(1, {540, 960});
    Up(1, {540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AFailingHandlerIsLoggedAndTheOtherPointersGoOn) {
    RectTransform& bad = Target("Bad", {-300, 0}, {200, 200});
    auto& button = bad.GetGameObject().AddComponent<Button>();
    button.OnClick().Add([] { throw InvalidOperationError("boom"); });
    Recorder(Target("Good", {300, 0}, {200, 200}));
    // The failing click comes first in the queue and the other press follows in the same frame, so
    // Good is reached only if the exception does not end the frame's event handling. Finger 2 is
    // pointer 1 even though finger 1 has lifted within that frame.
    Device().QueueFingerDown(1, {240, 960});
    Device().QueueFingerUp(1, {240, 960});
    Device().QueueFingerDown(2, {840, 960});
    StepFrames(1);
    EXPECT_TRUE(Logged().Contains("boom", LogLevel::Error));
    EXPECT_EQ(log, (std::vector<std::string>{"Good:down:1"}));
}

}  // namespace
}  // namespace engine
