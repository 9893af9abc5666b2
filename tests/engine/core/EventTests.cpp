/*
 * Tests an event type mainly by subscribing handlers that append text to one shared log and
 * comparing the whole log, so a single check covers which handlers ran, their order and the
 * argument they got. Handlers go in either as a callable, which gives back an id for removal, or
 * as an object with a member function, removed by naming the same pair. Argument passing is
 * checked apart, on a string and a counter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

struct Listener {
    std::vector<std::string>& log;
    std::string name;

    void OnValue(int value) { log.push_back(name + ":" + std::to_string(value)); }
    void OnOther(int value) { log.push_back(name + " other:" + std::to_string(value)); }
    void OnConst(int value) const { log.push_back(name + " const:" + std::to_string(value)); }
};

class EventTest : public ::testing::Test {
protected:
    // Copies the name into the handler, so the caller's string may be a temporary; the returned id
    // removes just this handler.
    HandlerId Note(const std::string& name) {
        return _event.Add([this, name](int value) { _log.push_back(name + ":" + std::to_string(value)); });
    }

    std::vector<std::string> _log;
    Event<int> _event;
};

TEST_F(EventTest, RunsHandlersInOrderAndDuplicatesTwice) {
    Listener listener{_log, "l"};
    Note("a");
    _event.Add(&listener, &Listener::OnValue);
    Note("b");
    _event.Add(&listener, &Listener::OnValue);
    _event(1);
    EXPECT_THAT(_log, ElementsAre("a:1", "l:1", "b:1", "l:1"));
    EXPECT_EQ(_event.Count(), 4u);
}

TEST_F(EventTest, RaiseWithoutHandlersDoesNothing) {
    _event.Raise(1);
    _event.Remove(HandlerId{42});
    _event.Clear();
    _event(2);
    EXPECT_TRUE(_event.Empty());
}

TEST_F(EventTest, RemoveTakesOneMatchingSubscriptionAndIgnoresStrangers) {
    Listener first{_log, "first"};
    Listener second{_log, "second"};
    _event.Add(&first, &Listener::OnValue);
    _event.Add(&first, &Listener::OnOther);
    _event.Add(&second, &Listener::OnValue);
    _event.Add(&first, &Listener::OnValue);
    _event.Add(&first, &Listener::OnConst);

    _event.Remove(&second, &Listener::OnOther);  // never subscribed
    // Two subscriptions match, and the later one goes: first:1 still leads the log below, ahead of
    // second:1.
    _event.Remove(&first, &Listener::OnValue);
    _event(1);
    EXPECT_THAT(_log, ElementsAre("first:1", "first other:1", "second:1", "first const:1"));

    _log.clear();
    _event.Remove(&first, &Listener::OnValue);
    // The call above took the last match, so this one finds nothing and must change nothing.
    _event.Remove(&first, &Listener::OnValue);
    _event.Remove(&first, &Listener::OnConst);
    _event(2);
    EXPECT_THAT(_log, ElementsAre("first other:2", "second:2"));
}

TEST_F(EventTest, RemoveByIdTakesThatHandlerOnly) {
    const HandlerId a = Note("a");
    Note("b");
    _event.Remove(a);
    _event.Remove(a);
    _event(1);
    EXPECT_THAT(_log, ElementsAre("b:1"));
}

TEST_F(EventTest, ChangesDuringARaiseApplyToTheNextOne) {
    HandlerId b = 0;
    // Captures b by reference because its id is assigned only after this handler exists.
    _event.Add([&](int value) {
        _log.push_back("a:" + std::to_string(value));
        if (value == 1) {
            _event.Remove(b);
            Note("late");
        }
    });
    b = Note("b");
    // Handler b still runs although it is removed during this raise, and the new handler stays
    // silent until the next.
    _event(1);
    EXPECT_THAT(_log, ElementsAre("a:1", "b:1"));
    _log.clear();
    _event(2);
    EXPECT_THAT(_log, ElementsAre("a:2", "late:2"));
}

TEST_F(EventTest, HandlerMayClearTheEventItIsRaisedFrom) {
    _event.Add([&](int) { _event.Clear(); });
    Note("b");
    _event(1);
    EXPECT_THAT(_log, ElementsAre("b:1"));
    EXPECT_TRUE(_event.Empty());
}

TEST_F(EventTest, ExceptionEndsTheRaiseAndReachesTheRaiser) {
    Note("a");
    const HandlerId thrower = _event.Add([](int) { throw std::runtime_error("handler failed"); });
    Note("c");
    // The throw skips c in this raise, yet the event stays usable: with the thrower removed, a and
    // c both get 2.
    EXPECT_THROW(_event(1), std::runtime_error);
    EXPECT_THAT(_log, ElementsAre("a:1"));
    _event.Remove(thrower);
    _event(2);
    EXPECT_THAT(_log, ElementsAre("a:1", "a:2", "c:2"));
}

TEST(EventArgsTest, PassesReferencesThrough) {
    Event<std::string&> event;
    event.Add([](std::string& text) { text += "!"; });
    event.Add([](std::string& text) { text += "?"; });
    std::string text = "hi";
    // Both handlers edit the caller's string in turn: hi becomes hi!, then hi!?.
    event(text);
    EXPECT_EQ(text, "hi!?");

    Event<> bare;
    int calls = 0;
    bare.Add([&] { ++calls; });
    bare();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
