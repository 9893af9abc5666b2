/*
 * Exercises clip playback from JSON files to visible effects: events, root motion, blend trees,
 * property tracks and load errors. Most tests write a clip and a controller, attach the controller
 * to a rig, step the engine by chosen amounts and compare the outcome with values worked out by
 * hand from the keys. Files must be written before the controller that uses them is loaded. The
 * cubic interpolation test works on a bare track and needs no engine.
 */
#include <cmath>
#include <cstring>

#include "tests/engine/anim/AnimFixture.h"

namespace engine::testing {
namespace {

/// A stand-in for a UI graphic: takes the colour and scale tracks.
class Swatch : public Component, public IAnimatedGraphic {
public:
    Color AnimatedColor() const override { return color; }
    void SetAnimatedColor(Color value) override { color = value; }
    Vector3 AnimatedScale() const override { return size; }
    void SetAnimatedScale(Vector3 value) override { size = value; }
    // Both defaults differ from what the property test expects after its first step, so a track
    // that never arrives is noticed.
    Color color = Color::White();
    Vector3 size = Vector3::One();
};

// The limit of 5 s lies above the longest single step taken here, 2.5 s, so such a step reaches
// the animator whole.
class MotionTest : public AnimFixture {
protected:
    // Long single frames are part of what these tests step through.
    MotionTest() { GetEngine().GetTime().maximumDeltaTime = 5; }

    /// One looping (or not) state playing `clip`.
    void WriteSingle(const std::string& path, const std::string& clip) {
        // The only state is named "S", the name to pass to Play, and it runs without any parameter
        // or transition.
        Write(path, R"({"layers": [{"states": [{"name": "S", "clip": ")" + clip + R"("}]}]})");
    }

    AnimRecorder& Recorder(Animator& animator) {
        // Each call adds another recorder, so one object can carry several.
        return animator.GetGameObject().AddComponent<AnimRecorder>();
    }
};

TEST_F(MotionTest, EventsFireExactlyOncePerCrossingWhateverTheStep) {
    Write("events.clip.json", R"({"length": 1, "loop": true, "events": [
        {"time": 0, "method": "Hit", "argument": 0}, {"time": 0.3, "method": "Hit", "argument": 3},
        {"time": 0.9, "method": "Hit", "argument": 9}]})");
    WriteSingle("events.controller.json", "events.clip.json");
    struct Case {
        double frame;
        double seconds;
        std::vector<int> expected;
    };
    // In the last case one step of 2.5 s passes the loop end at 1 and 2 and stops 0.5 into the
    // third pass: 0, 3, 9 twice, then 0 and 3, with the 9 at 0.9 not yet reached. In the 0.1 s
    // case the run ends on the loop point itself, which already fires the event at time 0 again.
    const std::vector<Case> cases = {
        {1.0 / 60, 0.5, {0, 3}},               // small steps
        {1.0 / 60, 1.2, {0, 3, 9, 0}},         // through the loop wrap
        {0.1, 1.0, {0, 3, 9, 0}},              // steps landing on event times
        {0.6, 1.2, {0, 3, 9, 0}},              // one step skips two events
        {2.5, 2.5, {0, 3, 9, 0, 3, 9, 0, 3}},  // one step wraps the loop twice
    };
    for (const Case& c : cases) {
        Animator& animator = MakeAnimator("events.controller.json");
        AnimRecorder& recorder = Recorder(animator);
        // The small margin absorbs rounding: ten additions of 0.1 give slightly less than 1.0, and
        // a plain comparison would take an eleventh step.
        for (double t = 0; t < c.seconds - 1e-9; t += c.frame) {
            GetEngine().Step(c.frame);
        }
        EXPECT_EQ(recorder.hits, c.expected) << "frame " << c.frame << " for " << c.seconds << " s";
        // Objects of finished cases stay in the scene, so each is switched off before the next
        // case builds its own rig.
        animator.GetGameObject().SetActive(false);
    }
}

TEST_F(MotionTest, EventsOfAClipThatPlaysOnceFireOnceAndReachEveryComponent) {
    // The Ping event sits exactly at the clip's end, where a clip that stops could miss it or
    // repeat it. The event naming "Unknown" has no matching method on the recorders and must not
    // disturb the other one.
    Write("once.clip.json", R"({"length": 0.5, "events": [{"time": 0.5, "method": "Ping"},
                                                          {"time": 0.2, "method": "Unknown"}]})");
    WriteSingle("once.controller.json", "once.clip.json");
    Animator& animator = MakeAnimator("once.controller.json");
    AnimRecorder& first = Recorder(animator);
    AnimRecorder& second = Recorder(animator);
    StepSeconds(2);
    EXPECT_EQ(first.pings, 1);
    EXPECT_EQ(second.pings, 1);
    animator.Play("S");
    // 40 frames at 60 per second are about 0.67 s, enough to pass the 0.5 s clip once more.
    StepFrames(40);
    EXPECT_EQ(first.pings, 2) << "played again, fires again";
}

TEST_F(MotionTest, RootMotionDeltasSumToTheClipsDisplacementAndTurn) {
    // The path swings out to x = 1 and returns to x = 0 while the root turns by 90 degrees.
    // Positions are relative to the start of the pass, so the turn made along the way must not
    // bend the path: from x = 10 the rig is expected at (11, 0, 2) halfway and at (10, 0, 4) at
    // the end.
    Write("arc.clip.json", R"({"length": 1, "loop": true, "rootMotion": {
        "position": [[0, [0, 0, 0]], [0.5, [1, 0, 2]], [1, [0, 0, 4]]],
        "rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}})");
    WriteSingle("arc.controller.json", "arc.clip.json");
    Animator& animator = MakeAnimator("arc.controller.json");
    animator.SetApplyRootMotion(true);
    Transform& rig = animator.GetTransform();
    rig.SetPosition({10, 0, 0});

    GetEngine().Step(0.5);
    EXPECT_EQ(rig.Position(), (Vector3{11, 0, 2}));
    // The second half is taken in 30 small steps, so the sum of many deltas is compared with the
    // clip's total; rounding adds up, hence the tolerance.
    for (int i = 0; i < 30; ++i) {
        GetEngine().Step(1.0 / 60);
    }
    EXPECT_LT(Vector3::Distance(rig.Position(), Vector3{10, 0, 4}), 1e-3f);
    EXPECT_NEAR(rig.EulerAngles().y, 90, 0.01f);

    // A second pass starts from where the first ended, turned by its 90 degrees.
    GetEngine().Step(1.0);
    // The pass moves 4 along its own z. Turned by 90 degrees about y this becomes 4 along world x,
    // so (10, 0, 4) goes to (14, 0, 4).
    EXPECT_LT(Vector3::Distance(rig.Position(), Vector3{14, 0, 4}), 1e-3f);
    EXPECT_NEAR(rig.EulerAngles().y, 180, 0.01f);
}

TEST_F(MotionTest, OnAnimatorMoveReceivesTheMotionInsteadOfTheObjectMoving) {
    Write("walk.clip.json", R"({"length": 1, "loop": true,
        "rootMotion": {"position": [[0, [0, 0, 0]], [1, [0, 0, 1.5]]]}})");
    WriteSingle("walk.controller.json", "walk.clip.json");
    Animator& animator = MakeAnimator("walk.controller.json");
    animator.SetApplyRootMotion(true);
    animator.GetTransform().SetEulerAngles({0, 90, 0});
    MoveReceiver& receiver = animator.GetGameObject().AddComponent<MoveReceiver>();
    StepSeconds(2);
    // 2 s at 60 frames per second give one call per frame. The clip covers 1.5 per second along z,
    // so 3 in total, and the 90 degree facing turns that into world x.
    EXPECT_EQ(receiver.calls, 120);
    EXPECT_LT(Vector3::Distance(receiver.moved, Vector3{3, 0, 0}), 1e-3f) << "world space, along the facing";
    EXPECT_EQ(animator.GetTransform().Position(), Vector3::Zero());
}

// The handler lookup is kept between frames; it must follow the object's components changing,
// including a swap that leaves their number the same.
TEST_F(MotionTest, RootMotionFollowsAMoveHandlerBeingAddedAndRemoved) {
    Write("walk.clip.json", R"({"length": 1, "loop": true,
        "rootMotion": {"position": [[0, [0, 0, 0]], [1, [0, 0, 1.5]]]}})");
    WriteSingle("walk.controller.json", "walk.clip.json");
    Animator& animator = MakeAnimator("walk.controller.json");
    animator.SetApplyRootMotion(true);
    GameObject& rig = animator.GetGameObject();
    // Ten frames are 1/6 s, in which the clip covers 1.5 / 6 = 0.25 along z. That leaves room
    // above the 0.1 used as the sign of movement.
    const auto moved = [&] {
        const float before = rig.GetTransform().Position().z;
        StepFrames(10);
        return rig.GetTransform().Position().z - before;
    };
    EXPECT_GT(moved(), 0.1f) << "no handler: the object moves";

    MoveReceiver& receiver = rig.AddComponent<MoveReceiver>();
    // Exactly zero, since the object must not move at all while a handler is present.
    EXPECT_EQ(moved(), 0.0f) << "a handler takes the motion";
    EXPECT_EQ(receiver.calls, 10);

    Destroy(receiver);
    rig.AddComponent<AnimRecorder>();  // as many components as with the handler
    EXPECT_GT(moved(), 0.1f) << "handler gone: the object moves again";

    rig.AddComponent<MoveReceiver>();
    EXPECT_EQ(moved(), 0.0f) << "a new handler takes it again";
}

TEST_F(MotionTest, BlendTreesWeighTheirMotionsAtAndBetweenThresholds) {
    Write("x0.clip.json", ConstClip(0));
    Write("x1.clip.json", ConstClip(1));
    Write("x3.clip.json", ConstClip(3));
    Write("blend.controller.json",
          R"({"parameters": [{"name": "Speed", "type": "float"}, {"name": "X", "type": "float"},
                                                     {"name": "Y", "type": "float"}],
        "layers": [{"states": [
            {"name": "Line", "blend1d": {"parameter": "Speed", "children": [
                {"clip": "x0.clip.json", "threshold": 0}, {"clip": "x1.clip.json", "threshold": 1},
                {"clip": "x3.clip.json", "threshold": 2}]}},
            {"name": "Plane", "blend2d": {"x": "X", "y": "Y", "children": [
                {"clip": "x0.clip.json", "position": [0, 0]}, {"clip": "x1.clip.json", "position": [0, 1]},
                {"clip": "x3.clip.json", "position": [1, 0]}]}}]}]})");
    Animator& animator = MakeAnimator("blend.controller.json");
    // Pairs of Speed and expected bone x. Values outside the thresholds hold the end clips, so -1
    // gives 0 and 7 gives 3. Between thresholds the two neighbours are mixed: 1.5 lies halfway
    // from x1 at 1 to x3 at 2, so (1 + 3) / 2 = 2. "Line" comes first in the layer and plays
    // without being asked for.
    const std::vector<std::pair<float, float>> line = {{-1, 0},   {0, 0}, {0.25f, 0.25f}, {1, 1},
                                                       {1.5f, 2}, {2, 3}, {7, 3}};
    for (const auto& [speed, x] : line) {
        animator.SetFloat("Speed", speed);
        StepFrames(1);
        EXPECT_NEAR(BoneX(animator), x, 1e-4f) << "Speed " << speed;
    }
    animator.Play("Plane");
    struct Point {
        float x;
        float y;
        float bone;
    };
    // The points on an axis mix the origin clip with the one on that axis: (0.5, 0) is half of 0
    // and half of 3, so 1.5.
    const std::vector<Point> plane = {{0, 0, 0}, {0, 1, 1}, {1, 0, 3}, {0, 0.5f, 0.5f}, {0.5f, 0, 1.5f}};
    for (const Point& p : plane) {
        animator.SetFloat("X", p.x);
        animator.SetFloat("Y", p.y);
        StepFrames(1);
        EXPECT_NEAR(BoneX(animator), p.bone, 1e-4f) << "(" << p.x << ", " << p.y << ")";
    }
}

TEST_F(MotionTest, PropertyTracksDriveRotationScaleActiveFlagAndColour) {
    // "localScale" drives the transform and "uiScale" the graphic on the same object, so the two
    // use different values to show that they stay apart. The "step" tracks hold a key until the
    // next one is reached.
    Write("props.clip.json", R"({"length": 1, "tracks": [
        {"path": "Bone", "property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
        {"path": "Bone", "property": "localScale", "interpolation": "step", "keys": [[0, [1, 1, 1]], [0.5, [2, 2, 2]]]},
        {"path": "Bone/Tip", "property": "active", "keys": [[0, true], [0.5, false]], "interpolation": "step"},
        {"path": "Bone", "property": "color", "keys": [[0, [1, 0, 0, 1]], [1, [0, 0, 1, 1]]]},
        {"path": "Bone", "property": "uiScale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]]}]})");
    WriteSingle("props.controller.json", "props.clip.json");
    // Built by hand because MakeAnimator creates neither the Tip child nor the graphic that the
    // tracks refer to.
    GameObject& rig = CreateObject("Rig");
    GameObject& bone = CreateObject("Bone", &rig);
    GameObject& tip = CreateObject("Tip", &bone);
    Swatch& part = bone.AddComponent<Swatch>();
    Animator& animator = rig.AddComponent<Animator>();
    animator.SetController(Controller("props.controller.json"));

    // A quarter of the way: the turn is 90 * 0.25 = 22.5 degrees, red falls to 0.75 as blue rises
    // to 0.25, and the graphic's scale is 1 + 2 * 0.25 = 1.5. Both step tracks are still on their
    // first key.
    GetEngine().Step(0.25);
    EXPECT_NEAR(bone.GetTransform().LocalEulerAngles().y, 22.5f, 0.01f);
    EXPECT_EQ(bone.GetTransform().LocalScale(), Vector3::One());
    EXPECT_TRUE(tip.ActiveSelf());
    EXPECT_EQ(part.color, (Color{0.75f, 0, 0.25f, 1}));
    EXPECT_EQ(part.size, (Vector3{1.5f, 1.5f, 1.5f}));
    // Moves on to 0.75, beyond the keys at 0.5, so the step tracks have switched.
    GetEngine().Step(0.5);
    EXPECT_EQ(bone.GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_FALSE(tip.ActiveSelf());
}

TEST(AnimationTrackTest, CubicKeysFollowCatmullRomSlopesWhetherOrNotTheClipPreparedThem) {
    AnimationTrack track;
    track.interpolation = KeyInterpolation::Cubic;
    track.times = {0, 1, 2};
    track.values = {0, 5, 0, 1, 5, 0, 4, 5, 0};  // x: 0, 1, 4; y held at 5
    // Copied before the slopes are prepared, so the original still has to work them out while
    // sampling.
    AnimationTrack prepared = track;
    prepared.PrepareSlopes();
    // Slopes 1, 2 and 3 (one-sided at the ends).
    const struct {
        // The middle slope is (4 - 0) / 2 = 2, the end ones are 1 - 0 = 1 and 4 - 1 = 3. Halfway
        // through the first segment this gives 0.5 * (0 + 1) + 0.125 * (1 - 2) = 0.375. Time 3 is
        // past the last key and holds its value, 4.
        float time;
        float x;
    } cases[] = {{0, 0}, {0.5f, 0.375f}, {1, 1}, {1.5f, 2.375f}, {2, 4}, {3, 4}};
    for (const auto& c : cases) {
        float fresh[3];
        float cached[3];
        track.Sample(c.time, fresh);
        prepared.Sample(c.time, cached);
        EXPECT_FLOAT_EQ(cached[0], c.x) << "at " << c.time;
        EXPECT_FLOAT_EQ(cached[1], 5) << "at " << c.time;
        // Compares bytes rather than values, so preparing the slopes may not change even the last
        // bit of a sample.
        EXPECT_EQ(std::memcmp(fresh, cached, sizeof fresh), 0) << "the same bits at " << c.time;
    }
}

TEST_F(MotionTest, BrokenFilesFailWithTheirFileAndPlace) {
    // A valid clip, so the controller with two equal thresholds fails because of them and not
    // because of its clips.
    Write("ok.clip.json", ConstClip(0));
    struct Case {
        const char* path;
        const char* text;
        const char* fragment;
    };
    // Each entry holds one broken file and a part of the message that must point at the cause.
    // "Strictly ascending" covers both falling values, as with the key times 0.5 and 0.2, and
    // repeated ones, as with the two thresholds of 1.
    const std::vector<Case> cases = {
        {"a.clip.json", R"({"length": 0})", "length: must be above 0"},
        {"b.clip.json", R"({"length": 1, "tracks": [{"path": "X", "property": "size", "keys": [[0, 1]]}]})",
         "tracks[0].property: unknown property 'size'"},
        {"c.clip.json",
         R"({"length": 1, "tracks": [{"property": "localPosition", "keys": [[0.5, [0,0,0]], [0.2, [0,0,0]]]}]})",
         "strictly ascending"},
        {"d.clip.json", R"({"length": 1, "tracks": [{"property": "localScale", "keys": [[0, [1, 1]]]}]})",
         "expected 3 numbers"},
        {"e.clip.json", R"({"length": 1, "events": [{"time": 2, "method": "X"}]})", "events[0]"},
        {"f.clip.json", R"({"length": 1, "bogus": 1})", "unknown key 'bogus'"},
        {"g.clip.json", "{\"length\": ", "g.clip.json:1"},
        {"a.controller.json", R"({"layers": []})", "at least one layer"},
        {"b.controller.json", R"({"layers": [{"states": [{"name": "S", "clip": "missing.clip.json"}]}]})",
         "clip 'missing.clip.json' did not load"},
        {"c.controller.json",
         R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "T"}]}]})",
         "no state named 'T'"},
        {"d.controller.json", R"({"parameters": [{"name": "p", "type": "bool"}],
            "layers": [{"states": [{"name": "S"}], "anyState": [{"to": "S", "conditions": [{"parameter": "p", "mode": "greater"}]}]}]})",
         "does not fit its parameter"},
        {"e.controller.json", R"({"layers": [{"states": [{"name": "S"}, {"name": "S"}]}]})", "unique"},
        {"f.controller.json",
         R"({"parameters": [{"name": "p", "type": "float"}], "layers": [{"states": [{"name": "S",
            "blend1d": {"parameter": "p", "children": [{"clip": "ok.clip.json", "threshold": 1}, {"clip": "ok.clip.json", "threshold": 1}]}}]}]})",
         "strictly ascending"},
        {"g.controller.json",
         R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "S",
            "conditions": [{"parameter": "nope"}]}]}]})",
         "no parameter named 'nope'"},
    };
    for (const Case& c : cases) {
        Write(c.path, c.text);
        const AssetDatabase::LoadResult result = GetEngine().Assets().Load(c.path);
        EXPECT_EQ(result.asset, nullptr) << c.path;
        // The message must name the file being loaded, even when the cause lies in another one, as
        // with the controller whose clip is missing.
        EXPECT_NE(result.error.find(c.path), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.fragment), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace engine::testing
