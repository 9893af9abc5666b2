/*
 * Checks coroutines that components start: which phase of a frame resumes them, what ends them,
 * and what happens when they throw or start others. Lifecycle hooks and routine bodies write into
 * one journal, so most tests step a few frames and compare the journal's order with an expected
 * list. Others count ticks or look at how many routines the engine still holds. Each frame is one
 * physics step long, which gives the phases a fixed order. Two parameterized suites cover the
 * kinds of wait and the ways an owner can go away.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Records "R.begin", waits once, records "R.end".
Routine WaitOnce(Recorder& self, detail::WaitAwaiter wait) {
    // Runs inside the StartRoutine call, before the first wait, so "begin" appears even if no
    // frame follows.
    self.Record("begin");
    co_await wait;
    self.Record("end");
}

/// Counts frames for as long as it runs, reading its owner every time.
Routine Ticker(Recorder& self, int& ticks) {
    // The loop has no exit of its own, so the tick count shows exactly when something else ended
    // the routine. It waits before it records, so starting it adds no tick.
    for (;;) {
        co_await NextFrame();
        self.Record("tick");
        ++ticks;
    }
}

// One physics step per frame, so the phases of a frame are easy to read.
class RoutineTest : protected WithJournal, public EngineFixture {
protected:
    RoutineTest() : EngineFixture(OneStepPerFrame()) {}

    // Counts across the whole engine, not per component, so a test sees leftovers from any owner.
    std::size_t Running() { return GetEngine().Routines().Count(); }

    // Declared before _r because members initialise in declaration order and _r is created on this
    // object.
    GameObject& _object = CreateObject("A");
    Recorder& _r = _object.AddComponent<Recorder>(_journal, "R");
};

struct WaitCase {
    const char* name;
    detail::WaitAwaiter wait;
    std::vector<std::string> frames;  // the journal over two frames; the routine starts in Update

    // GoogleTest finds this by argument-dependent lookup and prints the case name in a failure
    // instead of raw bytes.
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

// Starts the routine from within Update, through a journal action, so that the expected lists show
// its first pass and its resumption relative to the hooks of two whole frames.
TEST_P(RoutineWaitTest, ResumesInItsPhase) {
    // Gets Start out of the way, which leaves just the recurring hooks in the two frames compared
    // below.
    StepFrames(1);
    _journal.Take();
    const detail::WaitAwaiter wait = GetParam().wait;
    _journal.On("R.Update", [wait](Recorder& self) {
        // The action must fire once, or the second frame would start another routine. Erasing the
        // entry destroys the stored function, but Record calls a copy, so the captured wait is
        // still valid on the next line.
        self.GetJournal().actions.erase("R.Update");
        (void)self.StartRoutine(WaitOnce(self, wait));
    });
    StepFrames(2);
    EXPECT_EQ(_journal.Take(), GetParam().frames);
    EXPECT_EQ(Running(), 0u);
}

// EndOfFrame finishes within the starting frame, after LateUpdate; the others need the second one.
// NextPhysicsStep resumes between FixedUpdate and Update. Seconds(0.02) equals one frame here, so
// it comes due at the same place as NextFrame, between Update and LateUpdate.
INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    ::testing::Values(WaitCase{"NextFrame",
                               NextFrame(),
                               {"R.FixedUpdate", "R.Update", "R.begin", "R.LateUpdate",  //
                                "R.FixedUpdate", "R.Update", "R.end", "R.LateUpdate"}},
                      WaitCase{"EndOfFrame",
                               EndOfFrame(),
                               {"R.FixedUpdate", "R.Update", "R.begin", "R.LateUpdate", "R.end",  //
                                "R.FixedUpdate", "R.Update", "R.LateUpdate"}},
                      WaitCase{"NextPhysicsStep",
                               NextPhysicsStep(),
                               {"R.FixedUpdate", "R.Update", "R.begin", "R.LateUpdate",  //
                                "R.FixedUpdate", "R.end", "R.Update", "R.LateUpdate"}},
                      WaitCase{"Seconds",
                               Seconds(0.02),
                               {"R.FixedUpdate", "R.Update", "R.begin", "R.LateUpdate",  //
                                "R.FixedUpdate", "R.Update", "R.end", "R.LateUpdate"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, FirstPassRunsInsideStartRoutine) {
    // Drops the hooks recorded while the component was being added.
    _journal.Take();
    const RoutineHandle handle = _r.StartRoutine(WaitOnce(_r, NextFrame()));
    EXPECT_TRUE(handle);
    EXPECT_THAT(_journal.Take(), ElementsAre("R.begin"));
    EXPECT_EQ(Running(), 1u);

    // A body without a wait finishes inside the call.
    auto immediate = [](Recorder& self) -> Routine {
        self.Record("all");
        co_return;
    };
    (void)_r.StartRoutine(immediate(_r));
    EXPECT_THAT(_journal.Take(), ElementsAre("R.all"));
    // The one left is the routine still waiting for its next frame; the immediate one is already
    // gone.
    EXPECT_EQ(Running(), 1u);
}

// A timer that waits again as soon as it wakes keeps its rhythm whatever the frame length: the
// next wait counts from when the last one was due, not from the later frame that woke it.
TEST_F(RoutineTest, TimedWaitsInARowKeepTheirRhythmOnLongFrames) {
    // Ten seconds hold 40 waits of 0.25 s. Were each wait counted from the waking frame, 0.1 s
    // frames would wake it every 0.3 s, about 33 times, and 0.13 s frames every 0.26 s, about 38
    // times; both fall outside the tolerance.
    for (const double frame : {1.0 / 60, 0.1, 0.13}) {
        SCOPED_TRACE(frame);
        int ticks = 0;
        // A coroutine lambda reaches its captures through the closure object, so timer has to
        // outlive the routine it returns.
        auto timer = [&ticks]() -> Routine {
            for (;;) {
                co_await Seconds(0.25);
                ++ticks;
            }
        };
        const RoutineHandle handle = _r.StartRoutine(timer());
        const double start = Time::GameTime();
        // The small margin keeps rounding in the summed frame times from adding one more frame.
        while (Time::GameTime() < start + 10 - 1e-9) {
            GetEngine().Step(frame);
        }
        EXPECT_NEAR(ticks, 40, 1);
        // Has to happen before the end of this pass, because the routine refers to ticks and
        // timer, which both go out of scope here.
        _r.StopRoutine(handle);
    }
}

TEST_F(RoutineTest, GameSecondsStandStillAtTimeScaleZeroButRealSecondsGoOn) {
    std::vector<std::string> woke;
    // The wait and the name are parameters, which are copied into the coroutine, so both routines
    // can share this one closure.
    auto timed = [&woke](detail::WaitAwaiter wait, std::string what) -> Routine {
        co_await wait;
        woke.push_back(what);
    };
    (void)_r.StartRoutine(timed(Seconds(0.1), "game"));
    (void)_r.StartRoutine(timed(RealSeconds(0.1), "real"));
    // Set before the first frame, so none of the game wait has elapsed yet.
    Time::SetTimeScale(0);
    // Four frames are 0.08 s, just short of the 0.1 s wait; the fifth frame reaches it.
    StepFrames(4);
    EXPECT_THAT(woke, IsEmpty());
    StepFrames(1);  // 0.1 s of real time
    EXPECT_THAT(woke, ElementsAre("real"));
    StepFrames(20);
    EXPECT_THAT(woke, ElementsAre("real"));

    Time::SetTimeScale(1);
    // The game wait starts from nothing here: the 25 frames at scale zero added no game time, so
    // it again takes five frames.
    StepFrames(4);
    EXPECT_THAT(woke, ElementsAre("real"));
    StepFrames(1);  // 0.1 s of game time
    EXPECT_THAT(woke, ElementsAre("real", "game"));
}

struct EndCase {
    const char* name;
    std::function<void(GameObject& object, Recorder& r)> act;
    int ticks;  // after three more frames; the routine ticked twice before `act`
    // Whether the engine has dropped the routine by then.
    bool ends;

    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineEndTest : public RoutineTest, public ::testing::WithParamInterface<EndCase> {};

// The routine belongs to a component on a child object, so the cases can act on the component, its
// object or the parent. Two ticks in total mean it ended at once, three that it ran for the rest
// of one more frame, five that it was unaffected.
TEST_P(RoutineEndTest, EndsWithItsObjectButNotWithTheComponent) {
    GameObject& child = CreateObject("Child", &_object);
    Recorder& owner = child.AddComponent<Recorder>(_journal, "C");
    int ticks = 0;
    (void)owner.StartRoutine(Ticker(owner, ticks));
    StepFrames(2);
    ASSERT_EQ(ticks, 2);

    GetParam().act(child, owner);
    StepFrames(3);
    EXPECT_EQ(ticks, GetParam().ticks);
    EXPECT_EQ(Running(), GetParam().ends ? 0u : 1u);
    // Find returns null where the object itself was destroyed. With DestroyComponent the child is
    // still there, though its component is gone, so that case runs through here as well.
    if (GetScene().Find("A/Child") != nullptr) {
        // Both flags are set because a case may have cleared either one, and the child needs its
        // parent active too.
        _object.SetActive(true);
        child.SetActive(true);  // a new activation does not bring an ended routine back
        StepFrames(2);
        // Only the DisableComponent routine is still running, so it goes from 5 to 7 ticks; the
        // others keep their count.
        EXPECT_EQ(ticks, GetParam().ticks + (GetParam().ends ? 0 : 2));
    }
}

// A destroyed owner still ticks in the frame it goes, since destruction waits for the frame's end.
INSTANTIATE_TEST_SUITE_P(
    Owners, RoutineEndTest,
    ::testing::Values(
        EndCase{"DeactivateObject", [](GameObject& o, Recorder&) { o.SetActive(false); }, 2, true},
        EndCase{"DeactivateParent", [](GameObject& o, Recorder&) { o.Parent()->SetActive(false); }, 2, true},
        EndCase{"DestroyObject", [](GameObject& o, Recorder&) { Destroy(o); }, 3, true},
        EndCase{"DestroyParent", [](GameObject& o, Recorder&) { Destroy(*o.Parent()); }, 3, true},
        EndCase{"DestroyComponent", [](GameObject&, Recorder& r) { Destroy(r); }, 3, true},
        EndCase{"DisableComponent", [](GameObject&, Recorder& r) { r.SetEnabled(false); }, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, StoppingIsIdempotent) {
    int ticks = 0;
    // Ends by itself in the first frame, so the stop that follows gets a handle to a finished
    // routine.
    const RoutineHandle finished = _r.StartRoutine(WaitOnce(_r, NextFrame()));
    const RoutineHandle ticker = _r.StartRoutine(Ticker(_r, ticks));
    StepFrames(1);
    _r.StopRoutine(finished);
    _r.StopRoutine(RoutineHandle{});
    StepFrames(1);
    // Neither the finished handle nor the empty one disturbed the ticker, which ticked in both
    // frames.
    EXPECT_EQ(ticks, 2);

    _r.StopRoutine(ticker);
    // The second call finds the routine already stopped and must change nothing.
    _r.StopRoutine(ticker);
    StepFrames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, StopAllRoutinesStopsOnlyTheComponentsOwn) {
    // Sits on the same object as _r, which shows that StopAllRoutines goes by component and not by
    // object.
    Recorder& other = _object.AddComponent<Recorder>(_journal, "O");
    int mine = 0;
    int theirs = 0;
    (void)_r.StartRoutine(Ticker(_r, mine));
    (void)_r.StartRoutine(Ticker(_r, mine));
    (void)other.StartRoutine(Ticker(other, theirs));
    StepFrames(1);
    _r.StopAllRoutines();
    StepFrames(2);
    // Two routines share this counter and ticked once each before the stop. The other component's
    // routine ticked in all three frames.
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 3);
}

TEST_F(RoutineTest, RoutineMayStopItselfOrDeactivateItsObject) {
    RoutineHandle self;
    // Takes the handle by reference because it has no value until StartRoutine returns. The body
    // reads it only after its first wait, when the assignment below has been made.
    auto stopper = [](Recorder& r, RoutineHandle& handle) -> Routine {
        co_await NextFrame();
        // Stopping itself does not cut the body short: it runs on to the next co_await, so
        // "stopped" is recorded and "never" is not.
        r.StopRoutine(handle);
        r.Record("stopped");
        co_await NextFrame();
        r.Record("never");
    };
    auto deactivator = [](Recorder& r) -> Routine {
        co_await NextFrame();
        // OnDisable runs within this call, so it comes before "deactivated" in the journal. The
        // body then goes on to its next wait and ends there.
        r.GetGameObject().SetActive(false);
        r.Record("deactivated");
        co_await NextFrame();
        r.Record("never");
    };
    _journal.Take();
    self = _r.StartRoutine(stopper(_r, self));
    (void)_r.StartRoutine(deactivator(_r));
    StepFrames(3);
    EXPECT_EQ(Running(), 0u);
    // No LateUpdate follows, even in the first frame, because the object is inactive by then; the
    // other two frames record nothing.
    EXPECT_THAT(_journal.Take(), ElementsAre("R.Start", "R.FixedUpdate", "R.Update", "R.stopped",
                                             "R.OnDisable", "R.deactivated"));
}

TEST_F(RoutineTest, ExceptionIsLoggedWithItsOwnerAndTheGameGoesOn) {
    auto thrower = [](Recorder& r) -> Routine {
        co_await NextFrame();
        r.Record("throwing");
        throw std::runtime_error("bad routine");
    };
    (void)_r.StartRoutine(thrower(_r));
    StepFrames(2);
    // The message names the owner by object path and type, followed by the exception's own text.
    EXPECT_TRUE(
        Logged().Contains("exception in A/engine::testing::Recorder.routine: bad routine", LogLevel::Error));
    EXPECT_EQ(Running(), 0u);
    // The frame loop carried on after the throw, since the hooks were still recorded.
    EXPECT_EQ(_journal.lines.back(), "R.LateUpdate");

    // A throw right in the first pass, and one after the routine deactivated its own object.
    auto early = [](Recorder&) -> Routine {
        throw std::runtime_error("at once");
        // Not reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call early(_r) itself and fail the test.
        co_return;
    };
    (void)_r.StartRoutine(early(_r));
    // No frame has been stepped: the exception was caught and logged inside StartRoutine.
    EXPECT_TRUE(Logged().Contains("Recorder.routine: at once", LogLevel::Error));
    auto late = [](Recorder& r) -> Routine {
        co_await NextFrame();
        // The owner is already inactive when the exception arrives, yet the log must still name
        // it.
        r.GetGameObject().SetActive(false);
        throw std::runtime_error("after deactivation");
    };
    (void)_r.StartRoutine(late(_r));
    StepFrames(1);
    EXPECT_TRUE(Logged().Contains("exception in A/engine::testing::Recorder.routine: after deactivation",
                                  LogLevel::Error));
    EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectLogsAndReturnsAnEmptyHandle) {
    _journal.Take();
    _object.SetActive(false);
    // Drops the OnDisable just recorded, so that an empty journal below proves the body did not
    // even reach "begin".
    _journal.Take();
    const RoutineHandle handle = _r.StartRoutine(WaitOnce(_r, NextFrame()));
    EXPECT_FALSE(handle);
    EXPECT_THAT(_journal.Take(), IsEmpty());
    EXPECT_TRUE(Logged().Contains("cannot start a routine on A/engine::testing::Recorder", LogLevel::Error));
    EXPECT_EQ(Running(), 0u);

    // An object made this way outside the scene cannot run routines either, and its component
    // records no hooks.
    auto detached = GameObject::Create("Template");
    Recorder& onTemplate = detached->AddComponent<Recorder>(_journal, "T");
    EXPECT_FALSE(onTemplate.StartRoutine(WaitOnce(onTemplate, NextFrame())));
    EXPECT_THAT(_journal.Take(), IsEmpty());
}

TEST_F(RoutineTest, RoutinesResumeInStartOrderAndMayStartOthers) {
    auto child = [](Recorder& r) -> Routine {
        r.Record("child");
        co_await NextFrame();
        r.Record("child again");
    };
    // Holds its own copy of child and reads it after the wait, so this closure must live until the
    // frames below have run.
    auto parent = [child](Recorder& r, std::string name) -> Routine {
        co_await NextFrame();
        r.Record(name);
        (void)r.StartRoutine(child(r));
    };
    _journal.Take();
    (void)_r.StartRoutine(parent(_r, "first"));
    (void)_r.StartRoutine(parent(_r, "second"));
    StepFrames(3);
    // The first parent starts its child on the spot, so "child" comes before "second". A child
    // started during this pass waits for the following frame and is not resumed again in the same
    // one.
    EXPECT_THAT(_journal.Take(),
                ElementsAre("R.Start", "R.FixedUpdate", "R.Update", "R.first", "R.child", "R.second",
                            "R.child", "R.LateUpdate", "R.FixedUpdate", "R.Update", "R.child again",
                            "R.child again", "R.LateUpdate", "R.FixedUpdate", "R.Update", "R.LateUpdate"));
    EXPECT_EQ(Running(), 0u);
}

}  // namespace
}  // namespace engine::testing
