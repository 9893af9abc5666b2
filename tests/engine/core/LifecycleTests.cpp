/*
 * Pins down when lifecycle hooks run by letting recorder components write a line per hook into a
 * journal and comparing the sequence after stepped frames. Tests build objects, change them, step
 * the engine, then take the journal, which also empties it so the next check sees only new lines.
 * Actions attached to a line let a test destroy, add or throw from inside a hook. The cases cover
 * waking, starting, enabling, destruction, delayed and pooled objects, exceptions, update order
 * after tree changes, and engine shutdown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One physics step per frame (frame time == fixed step), so every frame runs each hook once.
class LifecycleTest : protected WithJournal, public EngineFixture {
protected:
    // WithJournal is the first base, so the journal is built before the engine fixture and
    // destroyed after it; a hook that runs during teardown still has a journal to write to.
    LifecycleTest() : EngineFixture(OneStepPerFrame()) {}

    // On an active object in the scene, Awake and OnEnable are already in the journal when this
    // returns; on a detached tree nothing is recorded until the tree is adopted.
    Recorder& Add(GameObject& object, const std::string& label) {
        return object.AddComponent<Recorder>(_journal, label);
    }
    /// A detached tree A(A1, A2) with child B(B1, B2), so that adopting it wakes all at once.
    std::unique_ptr<GameObject> MakeTree() {
        auto a = GameObject::Create("A");
        Add(*a, "A1");
        Add(*a, "A2");
        auto b = GameObject::Create("B");
        Add(*b, "B1");
        Add(*b, "B2");
        a->AddChild(std::move(b));
        return a;
    }
};

TEST_F(LifecycleTest, HooksRunDepthFirstInComponentOrder) {
    // Each component gets Awake and OnEnable as a pair before the next one wakes, so A1 is enabled
    // while A2 has not yet seen Awake.
    GetScene().Adopt(MakeTree());
    Add(CreateObject("C"), "C1");
    EXPECT_THAT(_journal.Take(),
                ElementsAre("A1.Awake", "A1.OnEnable", "A2.Awake", "A2.OnEnable", "B1.Awake", "B1.OnEnable",
                            "B2.Awake", "B2.OnEnable", "C1.Awake", "C1.OnEnable"));

    StepFrames(1);
    EXPECT_THAT(
        _journal.Take(),
        ElementsAre("A1.Start", "A2.Start", "B1.Start", "B2.Start", "C1.Start",  //
                    "A1.FixedUpdate", "A2.FixedUpdate", "B1.FixedUpdate", "B2.FixedUpdate",
                    "C1.FixedUpdate",                                                 //
                    "A1.Update", "A2.Update", "B1.Update", "B2.Update", "C1.Update",  //
                    "A1.LateUpdate", "A2.LateUpdate", "B1.LateUpdate", "B2.LateUpdate", "C1.LateUpdate"));

    // Start runs once; destruction disables the whole tree before anything in it is destroyed.
    _journal.On("A1.Update", [](Recorder& self) { Destroy(self.GetGameObject()); });
    // A1 marks its whole tree in the middle of the Update pass: A2, B1 and B2 get no Update and no
    // LateUpdate, but OnDisable and OnDestroy wait until C1 has finished its frame.
    StepFrames(1);
    EXPECT_THAT(_journal.Take(),
                ElementsAre("A1.FixedUpdate", "A2.FixedUpdate", "B1.FixedUpdate", "B2.FixedUpdate",
                            "C1.FixedUpdate", "A1.Update", "C1.Update", "C1.LateUpdate",     //
                            "A1.OnDisable", "A2.OnDisable", "B1.OnDisable", "B2.OnDisable",  //
                            "A1.OnDestroy", "A2.OnDestroy", "B1.OnDestroy", "B2.OnDestroy"));
    EXPECT_EQ(GetScene().Find("A"), nullptr);
    EXPECT_EQ(GetScene().RootObjects().size(), 1u);

    StepFrames(1);
    EXPECT_THAT(_journal.Take(), ElementsAre("C1.FixedUpdate", "C1.Update", "C1.LateUpdate"));
}

TEST_F(LifecycleTest, FrameRunsHooksPhasesAndRoutinesInOrder) {
    const std::pair<FramePhase, const char*> phases[] = {{FramePhase::PlatformEvents, "PlatformEvents"},
                                                         {FramePhase::PhysicsAnimate, "PhysicsAnimate"},
                                                         {FramePhase::PhysicsSimulate, "PhysicsSimulate"},
                                                         {FramePhase::PointerEvents, "PointerEvents"},
                                                         {FramePhase::Animate, "Animate"},
                                                         {FramePhase::Navigate, "Navigate"},
                                                         {FramePhase::AfterLateUpdate, "AfterLateUpdate"},
                                                         {FramePhase::Render, "Render"},
                                                         {FramePhase::SceneSteps, "SceneSteps"}};
    for (const auto& [phase, name] : phases) {
        // The handler outlives the loop, so it keeps its own copy of the name.
        GetEngine().OnPhase(phase,
                            [this, name = std::string(name)] { _journal.lines.push_back("Phase." + name); });
    }
    GameObject& a = CreateObject("A");
    Recorder& r = Add(a, "R");
    // Marked before its first frame, D never starts or updates; its OnDisable and OnDestroy lines
    // show where in the frame removal happens, after the end-of-frame routines and before
    // SceneSteps.
    Destroy(Add(a, "D"));
    // Has no captures on purpose: a coroutine keeps copies of its parameters but not of a lambda's
    // captures, which die with the closure. Only self is held by reference, so the recorder must
    // outlive the wait.
    auto waitFor = [](Recorder& self, detail::WaitAwaiter wait, std::string name) -> Routine {
        co_await wait;
        self.Record(name);
    };
    (void)r.StartRoutine(waitFor(r, EndOfFrame(), "end"));
    (void)r.StartRoutine(waitFor(r, NextFrame(), "frame"));
    (void)r.StartRoutine(waitFor(r, NextPhysicsStep(), "physics"));
    // Drops the Awake and OnEnable lines, so the list below begins with the frame itself.
    _journal.Take();

    StepFrames(1);
    // Each routine resumes right after the stage it waits for: physics after FixedUpdate, frame
    // after Update, and end after Render.
    EXPECT_THAT(
        _journal.Take(),
        ElementsAre("Phase.PlatformEvents", "R.Start", "R.FixedUpdate", "R.physics", "Phase.PhysicsAnimate",
                    "Phase.PhysicsSimulate", "Phase.PointerEvents", "R.Update", "R.frame", "Phase.Animate",
                    "Phase.Navigate", "R.LateUpdate", "Phase.AfterLateUpdate", "Phase.Render", "R.end",
                    "D.OnDisable", "D.OnDestroy", "Phase.SceneSteps"));
}

TEST_F(LifecycleTest, InactiveObjectsWakeAtFirstActivationOnly) {
    GameObject& parent = CreateObject("P");
    // Must come before the child gets its component, which would otherwise wake as soon as it was
    // added.
    parent.SetActive(false);
    GameObject& child = CreateObject("C", &parent);
    Add(child, "C1");
    StepFrames(2);
    EXPECT_THAT(_journal.Take(), IsEmpty());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    EXPECT_THAT(_journal.Take(), ElementsAre("C1.Awake", "C1.OnEnable"));
    // The second round trip shows that Awake belongs to the first activation alone; later ones
    // give just OnDisable and OnEnable.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_THAT(_journal.Take(), ElementsAre("C1.OnDisable", "C1.OnEnable"));
    StepFrames(1);
    EXPECT_THAT(_journal.Take(), ElementsAre("C1.Start", "C1.FixedUpdate", "C1.Update", "C1.LateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButStartsOnlyOnceEnabled) {
    auto object = GameObject::Create("A");
    Recorder& a1 = Add(*object, "A1");
    // Disabled while still detached, so adoption gives A1 its Awake without OnEnable, and the
    // frame passes it by.
    a1.SetEnabled(false);
    Add(*object, "A2");
    GetScene().Adopt(std::move(object));
    StepFrames(1);
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.Awake", "A2.Awake", "A2.OnEnable", "A2.Start",
                                             "A2.FixedUpdate", "A2.Update", "A2.LateUpdate"));
    EXPECT_FALSE(a1.IsActiveAndEnabled());

    // OnEnable runs inside this call, while Start waits for the next frame.
    a1.SetEnabled(true);
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.OnEnable"));
    StepFrames(1);
    // A1 takes its place ahead of A2 although it was enabled later: order follows the components,
    // not the time of enabling.
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.Start", "A1.FixedUpdate", "A2.FixedUpdate", "A1.Update",
                                             "A2.Update", "A1.LateUpdate", "A2.LateUpdate"));

    // Disabling stops the frame hooks; enabling again does not repeat Start.
    a1.SetEnabled(false);
    StepFrames(1);
    a1.SetEnabled(true);
    StepFrames(1);
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.OnDisable", "A2.FixedUpdate", "A2.Update", "A2.LateUpdate",
                                             "A1.OnEnable", "A1.FixedUpdate", "A2.FixedUpdate", "A1.Update",
                                             "A2.Update", "A1.LateUpdate", "A2.LateUpdate"));
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsStartStartsWhenEnabledAgain) {
    Recorder& a1 = Add(CreateObject("A"), "A1");
    // Comes before any frame, so Start is still owed. The first frame must not run it on a
    // disabled component, and the second must not forget it.
    a1.SetEnabled(false);
    StepFrames(1);
    a1.SetEnabled(true);
    StepFrames(1);
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.Awake", "A1.OnEnable", "A1.OnDisable", "A1.OnEnable",
                                             "A1.Start", "A1.FixedUpdate", "A1.Update", "A1.LateUpdate"));
}

TEST_F(LifecycleTest, ObjectsMadeDuringUpdateWakeAtOnceAndStartNextFrame) {
    Add(CreateObject("A"), "A1");
    Add(CreateObject("B"), "B1");
    StepFrames(1);
    _journal.Take();
    _journal.On("A1.Update", [this](Recorder&) {
        _journal.actions.erase("A1.Update");
        Add(CreateObject("N"), "N1");
    });
    _journal.On("B1.Update", [this](Recorder& self) { Add(self.GetGameObject(), "B2"); });
    _journal.On("B2.Awake", [this](Recorder&) { _journal.actions.erase("B1.Update"); });

    StepFrames(1);
    // N1 and B2 wake inside the very Update that creates them, but get neither Update nor
    // LateUpdate in this frame.
    EXPECT_THAT(_journal.Take(),
                ElementsAre("A1.FixedUpdate", "B1.FixedUpdate", "A1.Update", "N1.Awake", "N1.OnEnable",
                            "B1.Update", "B2.Awake", "B2.OnEnable", "A1.LateUpdate", "B1.LateUpdate"));
    StepFrames(1);
    // Start follows the order of waking, N1 before B2, while the per-frame hooks follow the scene,
    // where B2 sits on the older root B and so comes before N1.
    EXPECT_THAT(_journal.Take(),
                ElementsAre("N1.Start", "B2.Start", "A1.FixedUpdate", "B1.FixedUpdate", "B2.FixedUpdate",
                            "N1.FixedUpdate", "A1.Update", "B1.Update", "B2.Update", "N1.Update",
                            "A1.LateUpdate", "B1.LateUpdate", "B2.LateUpdate", "N1.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtree) {
    GameObject& a = GetScene().Adopt(MakeTree());
    GameObject& b = *a.FindChild("B");
    // Both B recorders are already awake from the adoption; this turns them off before their first
    // Start.
    b.SetActive(false);
    StepFrames(1);
    _journal.Take();

    a.SetActive(false);
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.OnDisable", "A2.OnDisable"));  // B was off already
    // Sets only B's own flag. Its parent is still off, so no hook may run until the parent comes
    // back.
    b.SetActive(true);
    EXPECT_THAT(_journal.Take(), IsEmpty());
    EXPECT_FALSE(b.ActiveInHierarchy());
    StepFrames(1);
    EXPECT_THAT(_journal.Take(), IsEmpty());

    // Now both flags are on, so the whole subtree is enabled, parent first, and nobody gets a
    // second Awake.
    a.SetActive(true);
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.OnEnable", "A2.OnEnable", "B1.OnEnable", "B2.OnEnable"));
    a.SetActive(false);
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.OnDisable", "A2.OnDisable", "B1.OnDisable", "B2.OnDisable"));
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObject) {
    GameObject& a = CreateObject("A");
    Recorder& a1 = Add(a, "A1");
    Add(a, "A2");
    StepFrames(1);
    _journal.Take();

    Destroy(a1);
    EXPECT_EQ(a.Components().size(), 2u);  // removal waits for the end of the frame
    StepFrames(1);
    // A1 is still in the component list during this frame but gets no frame hooks, because the
    // mark counts from the moment of the call.
    EXPECT_THAT(_journal.Take(),
                ElementsAre("A2.FixedUpdate", "A2.Update", "A2.LateUpdate", "A1.OnDisable", "A1.OnDestroy"));
    EXPECT_EQ(a.Components().size(), 1u);
    EXPECT_EQ(a.GetComponent<Recorder>()->Label(), "A2");
}

TEST_F(LifecycleTest, RepeatedAndChainedDestroysRunEachHookOnce) {
    GameObject& a = CreateObject("A");
    Recorder& a1 = Add(a, "A1");
    GameObject& b = CreateObject("B");
    Add(b, "B1");
    Add(CreateObject("C"), "C1");
    StepFrames(1);
    _journal.Take();

    _journal.On("A1.OnDestroy", [&b](Recorder&) { Destroy(b); });  // joins this frame's pass
    Destroy(a1);
    Destroy(a);
    // Three requests now cover A1: its own, the one for its object, and this delayed one. Its
    // hooks must still run once.
    Destroy(a, 0.5f);
    StepFrames(1);
    // B1 gets its full frame, since B is marked only while A1 is being destroyed, and then goes in
    // the same pass instead of living another frame.
    EXPECT_THAT(_journal.Take(),
                ElementsAre("B1.FixedUpdate", "C1.FixedUpdate", "B1.Update", "C1.Update", "B1.LateUpdate",
                            "C1.LateUpdate", "A1.OnDisable", "A1.OnDestroy", "B1.OnDisable", "B1.OnDestroy"));
    ASSERT_EQ(GetScene().RootObjects().size(), 1u);
    EXPECT_EQ(GetScene().RootObjects()[0]->Name(), "C");
    // At 0.02 s a frame this is 0.6 s, enough to pass the 0.5 s delay.
    StepFrames(30);  // the delayed destroy of the gone object finds nothing
    EXPECT_EQ(GetScene().RootObjects().size(), 1u);
}

TEST_F(LifecycleTest, ComponentAddedDuringDestructionIsDisabledBeforeItIsDestroyed) {
    GameObject& a = CreateObject("A");
    // The object is still active at this point, so A2 wakes at once on something that is already
    // being torn down.
    _journal.On("A1.OnDestroy", [this](Recorder& self) { Add(self.GetGameObject(), "A2"); });
    Add(a, "A1");
    Destroy(a);
    _journal.Take();
    StepFrames(1);
    // The teardown has to pick up the newcomer as well, and to give it OnDisable before OnDestroy
    // as it does for the others.
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.OnDisable", "A1.OnDestroy", "A2.Awake", "A2.OnEnable",
                                             "A2.OnDisable", "A2.OnDestroy"));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
    GameObject& a = CreateObject("A");
    Ref<GameObject> ref(&a);
    Add(a, "A1");
    Destroy(a, 0.1f);
    StepFrames(4);  // 0.08 s
    ASSERT_TRUE(ref);
    // The last line is an ordinary frame hook, so neither OnDisable nor OnDestroy has run early.
    EXPECT_EQ(_journal.lines.back(), "A1.LateUpdate");

    // With a scale of zero the ten frames add no game time, so the count stays at 0.08 s and the
    // object stays alive.
    Time::SetTimeScale(0);
    StepFrames(10);
    ASSERT_TRUE(ref);

    Time::SetTimeScale(1);
    _journal.Take();
    StepFrames(1);  // 0.1 s
    EXPECT_FALSE(ref);
    EXPECT_THAT(_journal.Take(),
                ElementsAre("A1.FixedUpdate", "A1.Update", "A1.LateUpdate", "A1.OnDisable", "A1.OnDestroy"));
}

// A pool's object: deactivated where a destroy would remove it (the end of the frame its time
// is up), the earliest of several pending deactivations winning and the later ones dropped, so
// they cannot end its next life; ResetStarts makes it start again as a new copy would.
TEST_F(LifecycleTest, DelayedDeactivationParksTheObjectForAFreshStart) {
    GameObject& a = CreateObject("A");
    Add(a, "A1");
    StepFrames(1);
    Deactivate(a, 0.1f);
    // The shorter delay wins over the one already pending: two frames of 0.02 s are enough to
    // reach it.
    Deactivate(a, 0.04f);
    _journal.Take();
    StepFrames(2);  // 0.04 s
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.FixedUpdate", "A1.Update", "A1.LateUpdate", "A1.FixedUpdate",
                                             "A1.Update", "A1.LateUpdate", "A1.OnDisable"));
    EXPECT_FALSE(a.ActiveSelf());
    // Resetting is refused while the object is active, so it has to be parked first, as the object
    // A is here.
    EXPECT_THROW(ResetStarts(CreateObject("Live")), InvalidOperationError);

    ResetStarts(a);
    a.SetActive(true);
    // Ten frames are 0.2 s, so a surviving 0.1 s request would have turned the object off again by
    // now.
    StepFrames(10);  // past the dropped 0.1 s deactivation
    EXPECT_TRUE(a.ActiveSelf());
    const std::vector<std::string> lines = _journal.Take();
    // Stops the test here if lines are missing, because the checks below index into the list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "A1.OnEnable");
    // Start had already run in the first frame; without the reset the next line would be a frame
    // hook. Awake is not repeated.
    EXPECT_EQ(lines[1], "A1.Start");
}

TEST_F(LifecycleTest, ComponentDestroyedInItsAwakeNeverStarts) {
    // The mark does not cut waking short: OnEnable still follows Awake, and Start is the first
    // hook to be withheld.
    _journal.On("A1.Awake", [](Recorder& self) { Destroy(self); });
    GameObject& a = CreateObject("A");
    Add(a, "A1");
    Add(a, "A2");
    StepFrames(2);
    // A2 is untouched by its neighbour's end: the last three lines are its second frame, after A1
    // has gone.
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.Awake", "A1.OnEnable", "A2.Awake", "A2.OnEnable", "A2.Start",
                                             "A2.FixedUpdate", "A2.Update", "A2.LateUpdate", "A1.OnDisable",
                                             "A1.OnDestroy",  //
                                             "A2.FixedUpdate", "A2.Update", "A2.LateUpdate"));
}

TEST_F(LifecycleTest, ObjectDestroyedInAwakeNeverStartsAndDisabledPartsGetOnlyOnDestroy) {
    auto object = GameObject::Create("A");
    Add(*object, "A1");
    // Disabled before adoption, A2 wakes but is never enabled, so its end brings OnDestroy without
    // OnDisable.
    Add(*object, "A2").SetEnabled(false);
    auto inactive = GameObject::Create("I");
    Add(*inactive, "I1");
    inactive->SetActive(false);
    object->AddChild(std::move(inactive));
    _journal.On("A1.Awake", [](Recorder& self) { Destroy(self.GetGameObject()); });
    GetScene().Adopt(std::move(object));
    // The second frame adds no lines, which shows that nothing of the tree is left to call.
    StepFrames(2);
    // The never-woken child gets no hooks at all.
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.Awake", "A1.OnEnable", "A2.Awake", "A1.OnDisable",
                                             "A1.OnDestroy", "A2.OnDestroy"));
    EXPECT_THAT(GetScene().RootObjects(), IsEmpty());
}

// The parameter is the name of the hook that throws, so the same expectations hold for each hook.
class HookExceptionTest : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HookExceptionTest, IsLoggedAndTheFrameGoesOn) {
    const std::string hook = GetParam();
    // The recorder has written its line before the action throws, so the failing hook still
    // appears in the lists below.
    _journal.On("B1." + hook, [](Recorder&) { throw std::runtime_error("boom"); });
    GameObject& a = CreateObject("A");
    GameObject& b = CreateObject("B", &a);
    Add(b, "B1");
    Add(b, "B2");
    StepFrames(1);
    // The list is what a run without exceptions would give: B2 gets its hook after B1 fails, and
    // B1 itself goes on to its later hooks.
    EXPECT_THAT(_journal.Take(), ElementsAre("B1.Awake", "B1.OnEnable", "B2.Awake", "B2.OnEnable", "B1.Start",
                                             "B2.Start", "B1.FixedUpdate", "B2.FixedUpdate", "B1.Update",
                                             "B2.Update", "B1.LateUpdate", "B2.LateUpdate"));
    // The message is built from the object path, the component type, the hook and the exception
    // text, so it points to the exact component.
    EXPECT_TRUE(
        Logged().Contains("exception in A/B/engine::testing::Recorder." + hook + ": boom", LogLevel::Error));
    StepFrames(1);
    // A throwing component is not switched off. When the chosen hook is a frame hook, it throws
    // again here and is contained again.
    EXPECT_THAT(_journal.Take(), ElementsAre("B1.FixedUpdate", "B2.FixedUpdate", "B1.Update", "B2.Update",
                                             "B1.LateUpdate", "B2.LateUpdate"));
}

// Turns each parameter into the test's name suffix, so a failure names the hook; such names must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Hooks, HookExceptionTest,
                         ::testing::Values("Awake", "OnEnable", "Start", "FixedUpdate", "Update",
                                           "LateUpdate"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(LifecycleTest, FailingPhaseHandlerIsLoggedAndTheFrameGoesOn) {
    GetEngine().OnPhase(FramePhase::PhysicsSimulate, [] { throw std::runtime_error("solver"); });
    // Registered after the failing handler on the same phase, so its line proves that an exception
    // ends one handler and not the whole phase.
    GetEngine().OnPhase(FramePhase::PhysicsSimulate, [this] { _journal.lines.push_back("next handler"); });
    Add(CreateObject("A"), "A1");
    _journal.Take();
    StepFrames(2);
    EXPECT_THAT(_journal.Take(),
                ElementsAre("A1.Start", "A1.FixedUpdate", "next handler", "A1.Update", "A1.LateUpdate",
                            "A1.FixedUpdate", "next handler", "A1.Update", "A1.LateUpdate"));
    EXPECT_TRUE(Logged().Contains("exception in frame.PhysicsSimulate: solver", LogLevel::Error));
    // The exception was thrown inside the physics step; this checks that the step was still closed
    // properly.
    EXPECT_FALSE(Time::InFixedTimeStep());
}

TEST_F(LifecycleTest, InvokeHookContainsExceptionsForOtherModules) {
    GameObject& a = CreateObject("A");
    Recorder& a1 = Add(a, "A1");
    bool called = false;
    // The hook name is free text used for the log, so a caller can guard a hook that is not among
    // the frame's own.
    InvokeHook(a1, "OnAnimatorMove", [&] {
        called = true;
        throw std::runtime_error("root motion");
    });
    // Getting here at all shows that the exception did not leave InvokeHook; the flag shows that
    // the callback really ran.
    EXPECT_TRUE(called);
    EXPECT_TRUE(Logged().Contains("exception in A/engine::testing::Recorder.OnAnimatorMove: root motion",
                                  LogLevel::Error));
}

TEST_F(LifecycleTest, ExceptionInOnDestroyStillRemovesTheObject) {
    // A1 is destroyed first, so its failure has to leave both A2's OnDestroy and the removal of
    // the object intact.
    _journal.On("A1.OnDestroy", [](Recorder&) { throw std::runtime_error("late"); });
    GameObject& a = CreateObject("A");
    Add(a, "A1");
    Add(a, "A2");
    Destroy(a);
    StepFrames(1);
    EXPECT_THAT(GetScene().RootObjects(), IsEmpty());
    EXPECT_TRUE(
        Logged().Contains("exception in A/engine::testing::Recorder.OnDestroy: late", LogLevel::Error));
    EXPECT_EQ(_journal.lines.back(), "A2.OnDestroy");
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDisables) {
    GameObject& off = CreateObject("Off");
    off.SetActive(false);
    GameObject& a = CreateObject("A");
    Add(a, "A1");
    // Moving an object changes its state at once, without a frame: the inactive parent disables
    // it, and detaching it enables it again.
    a.GetTransform().SetParent(&off.GetTransform());
    EXPECT_FALSE(a.ActiveInHierarchy());
    a.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(a.ActiveInHierarchy());
    EXPECT_THAT(_journal.Take(), ElementsAre("A1.Awake", "A1.OnEnable", "A1.OnDisable", "A1.OnEnable"));
}

// The frame keeps what it collected for trees that did not change; after any change it must
// still call Update in scene and hierarchy order, and only on what is there.
struct DispatchCase {
    const char* name;
    // Naming the class here also declares it, which is needed because the fixture is defined
    // further down and takes this struct as its parameter.
    std::function<void(class DispatchOrderTest&)> change;
    // The labels whose Update must run, in call order.
    std::vector<std::string> updates;
};
// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DispatchCase& c, std::ostream* os) {
    *os << c.name;
}

class DispatchOrderTest : public LifecycleTest, public ::testing::WithParamInterface<DispatchCase> {
protected:
    // R0(r0), R1(r1) with children C1(c1) and C2(c2), R2(r2); one frame run, so the lists exist.
    DispatchOrderTest()
        : _r0(CreateObject("R0")),
          _r1(CreateObject("R1")),
          _c1(CreateObject("C1", &_r1)),
          _c2(CreateObject("C2", &_r1)),
          _r2(CreateObject("R2")) {
        for (auto [object, label] :
             {std::pair{&_r0, "r0"}, {&_r1, "r1"}, {&_c1, "c1"}, {&_c2, "c2"}, {&_r2, "r2"}}) {
            Add(*object, label);
        }
        StepFrames(1);
    }

    /// The labels whose Update ran in the last frame, in call order.
    std::vector<std::string> UpdatesOfLastFrame() {
        std::vector<std::string> updates;
        for (const std::string& line : _journal.Take()) {
            // The leading dot keeps FixedUpdate and LateUpdate out, since neither ends in it
            // followed by Update. The suffix is seven characters long, so r0.Update gives r0.
            if (line.ends_with(".Update")) {
                updates.push_back(line.substr(0, line.size() - 7));
            }
        }
        return updates;
    }

public:
    using LifecycleTest::Add;
    using LifecycleTest::CreateObject;
    using LifecycleTest::StepFrames;
    using WithJournal::_journal;
    // Public, as are the names above, because the cases' lambdas are not members. The order of
    // declaration is also the order of creation, so R1 exists before C1 and C2 are put under it.
    GameObject &_r0, &_r1, &_c1, &_c2, &_r2;
};

TEST_P(DispatchOrderTest, UpdatesFollowTheHierarchyAfterTheChange) {
    GetParam().change(*this);
    StepFrames(1);  // destructions take effect at the end of this frame
    // Throws away the frame in which the change settled; otherwise the labels of two frames would
    // run together.
    _journal.Take();
    StepFrames(1);
    EXPECT_EQ(UpdatesOfLastFrame(), GetParam().updates);
}

// Two cases expect the same list for different reasons: C1 follows r2 once as a child of R2, and
// once as the last root of the scene.
INSTANTIATE_TEST_SUITE_P(
    Changes, DispatchOrderTest,
    ::testing::Values(
        DispatchCase{"ComponentAddedBelowAnUnchangedRoot",
                     [](DispatchOrderTest& t) { t._c1.AddComponent<Recorder>(t._journal, "n"); },
                     {"r0", "r1", "c1", "n", "c2", "r2"}},
        DispatchCase{"RootMovedLast",
                     [](DispatchOrderTest& t) { t._r0.GetTransform().SetSiblingIndex(99); },
                     {"r1", "c1", "c2", "r2", "r0"}},
        DispatchCase{"ChildrenReordered",
                     [](DispatchOrderTest& t) { t._c2.GetTransform().SetSiblingIndex(0); },
                     {"r0", "r1", "c2", "c1", "r2"}},
        DispatchCase{"ChildMovedToAnotherRoot",
                     [](DispatchOrderTest& t) { t._c1.GetTransform().SetParent(&t._r2.GetTransform()); },
                     {"r0", "r1", "c2", "r2", "c1"}},
        DispatchCase{"ChildMadeARoot",
                     [](DispatchOrderTest& t) { t._c1.GetTransform().SetParent(nullptr); },
                     {"r0", "r1", "c2", "r2", "c1"}},
        DispatchCase{
            "ChildDestroyed", [](DispatchOrderTest& t) { Destroy(t._c1); }, {"r0", "r1", "c2", "r2"}},
        DispatchCase{"ComponentDestroyed",
                     [](DispatchOrderTest& t) { Destroy(*t._r1.GetComponent<Recorder>()); },
                     {"r0", "c1", "c2", "r2"}},
        // A new root may live where a destroyed one did: it must not inherit the old one's list.
        DispatchCase{"RootDestroyedThenRootsMade",
                     [](DispatchOrderTest& t) {
                         Destroy(t._r0);
                         // Lets the destruction take effect, so that R0's memory is free before
                         // the new roots are created.
                         t.StepFrames(1);
                         // Several roots give the allocator more than one chance to hand out R0's
                         // old address.
                         for (const char* label : {"n0", "n1", "n2"}) {
                             t.Add(t.CreateObject(label), label);
                         }
                     },
                     {"r1", "c1", "c2", "r2", "n0", "n1", "n2"}},
        // More changed trees than the list of them holds: every tree is walked again.
        DispatchCase{"ManyTreesChanged",
                     [](DispatchOrderTest& t) {
                         for (int i = 0; i < 40; ++i) {
                             // These roots carry no recorder, so they add to the number of changed
                             // trees without adding labels to the expected list.
                             t.CreateObject("Empty");
                         }
                         // The one change that shows up in the result: n must appear right after
                         // c2, even among so many other changes.
                         t._c2.AddComponent<Recorder>(t._journal, "n");
                     },
                     {"r0", "r1", "c1", "c2", "n", "r2"}},
        // Deactivation leaves the lists alone; the object's components skip the pass meanwhile.
        DispatchCase{"RootDeactivatedAndBack",
                     [](DispatchOrderTest& t) {
                         Deactivate(t._r1);
                         // The deactivation takes effect at the end of a frame, so without this
                         // step the object would not yet be off when it is switched on again.
                         t.StepFrames(1);
                         t._r1.SetActive(true);
                     },
                     {"r0", "r1", "c1", "c2", "r2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineShutdownTest, DestroysEveryObjectOnce) {
    // Stands outside the block so that it outlives the engine, whose destruction still writes to
    // it.
    Journal journal;
    {
        Engine engine;
        GameObject& a = engine.Scenes().CreateScene("S").CreateObject("A");
        a.AddComponent<Recorder>(journal, "A1");
        // Awake, OnEnable and OnDisable all happen here and are dropped by the Take below, so at
        // shutdown B1 has only OnDestroy left.
        a.GetScene()->CreateObject("B", &a).AddComponent<Recorder>(journal, "B1").SetEnabled(false);
        engine.StepFrames(1);
        journal.Take();
        Destroy(a);  // still pending when the engine goes away
    }
    // A was both marked for destruction and part of the scene being taken down, yet its hooks
    // appear once.
    EXPECT_THAT(journal.Take(), ElementsAre("A1.OnDisable", "A1.OnDestroy", "B1.OnDestroy"));
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}

// The frame calls each per-frame hook only on components whose type overrides it, however the
// override is declared: privately, or in a base class between the type and Component.
class PrivateUpdate : public Component {
public:
    explicit PrivateUpdate(std::vector<std::string>& calls) : _calls(calls) {}

private:
    // A private override is still called through the base class, so the check for overrides must
    // not depend on access to it.
    void Update() override { _calls.push_back("private Update"); }
    std::vector<std::string>& _calls;
};
class LateBase : public Component {
public:
    explicit LateBase(std::vector<std::string>& calls) : calls(calls) {}
    void LateUpdate() override { calls.push_back("inherited LateUpdate"); }
    std::vector<std::string>& calls;
};
// Adds no hook of its own; the override it inherits from LateBase has to count as its own.
class LateDerived : public LateBase {
public:
    using LateBase::LateBase;
};
class NoHooks : public Component {};

TEST_F(LifecycleTest, EveryOverriddenFrameHookIsCalledWhereverItIsDeclared) {
    // These masks are fixed by type at compile time: no hooks, one inherited hook, and every hook.
    static_assert(detail::FrameHooksOf<NoHooks>() == 0);
    static_assert(detail::FrameHooksOf<LateDerived>() == detail::LateUpdateHook);
    static_assert(detail::FrameHooksOf<Recorder>() == detail::AllFrameHooks);
    std::vector<std::string> calls;
    GameObject& object = CreateObject("A");
    object.AddComponent<NoHooks>();
    object.AddComponent<PrivateUpdate>(calls);
    object.AddComponent<LateDerived>(calls);
    StepFrames(2);
    // Two frames give the pair twice. Nothing else may appear, as these types override no other
    // hook.
    EXPECT_THAT(calls, ElementsAre("private Update", "inherited LateUpdate", "private Update",
                                   "inherited LateUpdate"));
}

}  // namespace
}  // namespace engine::testing
