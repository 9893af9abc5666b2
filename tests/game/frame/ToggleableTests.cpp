/*
 * Checks the chain that passes Enable and Disable on to a sequence of units, and the shared unit
 * that does nothing. Recording units write every call into one log, so the expected text shows
 * both which units were reached and in what order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Errors.h"
#include "game/frame/ToggleChain.h"
#include "game/frame/Toggleable.h"
#include "game/frame/ToggleableExtensions.h"
#include "tests/game/frame/RecordingToggleable.h"

namespace Rework {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::RecordingToggleable;

class ToggleChainTest : public ::testing::Test {
protected:
    // Must stay above the recorders, which keep a reference to it from construction on.
    std::vector<std::string> _log;
    RecordingToggleable _a{_log, "a"};
    RecordingToggleable _b{_log, "b"};
    RecordingToggleable _c{_log, "c"};
};

TEST_F(ToggleChainTest, AppendSwitchesInTheSameOrderForEnableAndDisable) {
    auto chain = ToggleableExtensions::Append(_a, _b);
    chain->Enable();
    chain->Disable();
    EXPECT_THAT(_log, ElementsAre("a.Enable", "b.Enable", "a.Disable", "b.Disable"));
}

TEST_F(ToggleChainTest, EmptyChainDoesNothing) {
    ToggleChain chain(std::make_shared<std::vector<IToggleable*>>());
    chain.Enable();
    chain.Disable();
    auto created = ToggleChain::Create({});
    created->Enable();
    created->Disable();
    EXPECT_THAT(_log, IsEmpty());
}

TEST_F(ToggleChainTest, SeesLaterReplacementsInTheSharedArray) {
    auto toggleables = std::make_shared<std::vector<IToggleable*>>(std::vector<IToggleable*>{&_a, &_b});
    // The chain keeps the shared vector and not a copy of its elements, so a slot replaced after
    // creation counts in the next walk.
    auto chain = ToggleChain::Create(toggleables);
    (*toggleables)[1] = &_c;
    chain->Enable();
    EXPECT_THAT(_log, ElementsAre("a.Enable", "c.Enable"));
}

TEST_F(ToggleChainTest, FailureStopsTheWalkAndReachesTheCaller) {
    // The recorder logs before it runs this action, so b appears in the log although it throws,
    // while c is never reached.
    _b.OnCall = [] { throw std::runtime_error("boom"); };
    auto chain = ToggleChain::Create({&_a, &_b, &_c});
    EXPECT_THROW(chain->Enable(), std::runtime_error);
    // A failed Enable leaves no position behind: Disable starts again at a and fails at b in the
    // same way.
    EXPECT_THROW(chain->Disable(), std::runtime_error);
    EXPECT_THAT(_log, ElementsAre("a.Enable", "b.Enable", "a.Disable", "b.Disable"));
}

TEST_F(ToggleChainTest, NullElementFailsTheWalkAtThatElement) {
    // A null element is accepted at creation and only raises an error when the walk gets to it,
    // after a has been enabled.
    auto chain = ToggleChain::Create({&_a, nullptr, &_c});
    EXPECT_THROW(chain->Enable(), engine::InvalidOperationError);
    EXPECT_THAT(_log, ElementsAre("a.Enable"));
}

TEST(ToggleChainConstruction, NullSequenceIsRejected) {
    try {
        ToggleChain chain(nullptr);
        FAIL() << "expected ArgumentNullError";
    } catch (const engine::ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "toggleables");
    }
}

TEST(ToggleableEmpty, IsOneSharedInstanceThatDoesNothing) {
    Toggleable& first = Toggleable::Empty();
    first.Enable();
    first.Disable();
    EXPECT_EQ(&first, &Toggleable::Empty());
}

}  // namespace
}  // namespace Rework
