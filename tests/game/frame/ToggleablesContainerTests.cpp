/*
 * Tests a container that holds distinct units and enables or disables them in the order they were
 * added. The tests fill it through Add, start a walk and compare the shared log. Several use the
 * recorder's extra action to throw or to call back into the container in the middle of a walk,
 * where the rules differ: adding is refused, but a nested walk is allowed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/Errors.h"
#include "game/frame/ToggleablesContainer.h"
#include "tests/game/frame/RecordingToggleable.h"

namespace Rework {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::RecordingToggleable;

class ToggleablesContainerTest : public ::testing::Test {
protected:
    // Declared first because the recorders bind a reference to it.
    std::vector<std::string> _log;
    RecordingToggleable _a{_log, "a"};
    RecordingToggleable _b{_log, "b"};
    RecordingToggleable _c{_log, "c"};
    ToggleablesContainer _container;
};

TEST_F(ToggleablesContainerTest, EmptyContainerWalksDoNothing) {
    _container.EnableAll();
    _container.DisableAll();
    EXPECT_THAT(_log, IsEmpty());
    EXPECT_EQ(_container.Count(), 0u);
}

TEST_F(ToggleablesContainerTest, WalksMembersInInsertionOrder) {
    // b goes in before a, so the log tells insertion order from the order of declaration.
    _container.Add(&_b);
    _container.Add(&_a);
    _container.EnableAll();
    _container.DisableAll();
    EXPECT_THAT(_log, ElementsAre("b.Enable", "a.Enable", "b.Disable", "a.Disable"));
}

TEST_F(ToggleablesContainerTest, SecondAddOfSameUnitFailsAndItIsEnabledOnce) {
    _container.Add(&_a);
    try {
        _container.Add(&_a);
        FAIL() << "expected InvalidOperationError";
    } catch (const engine::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "");
    }
    _container.EnableAll();
    // The refused second Add leaves the first entry in place, so the walk reaches the unit once
    // and the count stays at 1.
    EXPECT_THAT(_log, ElementsAre("a.Enable"));
    EXPECT_EQ(_container.Count(), 1u);
}

TEST_F(ToggleablesContainerTest, NullAddNamesTheParameterAndChangesNothing) {
    try {
        _container.Add(nullptr);
        FAIL() << "expected ArgumentNullError";
    } catch (const engine::ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "toggleable");
    }
    EXPECT_EQ(_container.Count(), 0u);
}

TEST_F(ToggleablesContainerTest, FailureStopsTheWalkAndReachesTheCaller) {
    _b.OnCall = [] { throw std::runtime_error("boom"); };
    _container.Add(&_a);
    _container.Add(&_b);
    _container.Add(&_c);
    EXPECT_THROW(_container.EnableAll(), std::runtime_error);
    EXPECT_THAT(_log, ElementsAre("a.Enable", "b.Enable"));

    // The failed walk must not leave the container locked against later set-up.
    _b.OnCall = nullptr;
    RecordingToggleable d(_log, "d");
    _container.Add(&d);
    // The three original units are still members after the failure, and d makes four.
    EXPECT_EQ(_container.Count(), 4u);
}

TEST_F(ToggleablesContainerTest, AddDuringAWalkFailsTheWalk) {
    // The Add is refused while EnableAll is running, and its exception passes through a's Enable
    // to the caller. So c is not inserted, b is not reached, and the count stays at 2.
    _a.OnCall = [this] { _container.Add(&_c); };
    _container.Add(&_a);
    _container.Add(&_b);
    EXPECT_THROW(_container.EnableAll(), engine::InvalidOperationError);
    EXPECT_THAT(_log, ElementsAre("a.Enable"));
    EXPECT_EQ(_container.Count(), 2u);
}

TEST_F(ToggleablesContainerTest, NestedWalkFromAMemberIsAllowed) {
    _a.OnCall = [this] {
        // Cleared before the inner walk, because a's own Disable would otherwise run this action
        // again without end.
        _a.OnCall = nullptr;
        _container.DisableAll();
    };
    _container.Add(&_a);
    _container.Add(&_b);
    _container.EnableAll();
    // The inner walk runs to its end inside a's Enable, so both Disable calls come before the
    // outer walk moves on to b.
    EXPECT_THAT(_log, ElementsAre("a.Enable", "a.Disable", "b.Disable", "b.Enable"));
}

}  // namespace
}  // namespace Rework
