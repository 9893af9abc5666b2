/*
 * Checks a one-element range helper and a first-match index search, by value and by predicate,
 * over several kinds of container.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "game/common/IEnumerableExtensions.h"

namespace {

using IEnumerableExtensions::IndexOf;
using IEnumerableExtensions::Yield;

TEST(Yield, GivesExactlyOneElement) {
    auto range = Yield(std::string("only"));
    std::vector<std::string> items(range.begin(), range.end());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "only");
}

TEST(IndexOf, ItemFindsFirstMatchOrMinusOne) {
    const std::vector<int> items{4, 7, 7, 9};
    EXPECT_EQ(IndexOf(items, 4), 0);
    // The value 7 is at indices 1 and 2, and the first one counts.
    EXPECT_EQ(IndexOf(items, 7), 1);
    EXPECT_EQ(IndexOf(items, 9), 3);
    EXPECT_EQ(IndexOf(items, 5), -1);
    EXPECT_EQ(IndexOf(std::vector<int>{}, 5), -1);
}

TEST(IndexOf, PredicateFindsFirstMatchOrMinusOne) {
    // A list has no random access, so the search must count while it walks.
    const std::list<std::string> items{"a", "bb", "cc"};
    EXPECT_EQ(IndexOf(items, [](const std::string& s) { return s.size() == 2; }), 1);
    EXPECT_EQ(IndexOf(items, [](const std::string& s) { return s.empty(); }), -1);
}

TEST(IndexOf, WorksOnPointerElementsAndYield) {
    int a = 0;
    int b = 0;
    const std::vector<int*> racers{&a, &b};
    // Both integers are 0, so comparing what the pointers point to would wrongly give index 0.
    EXPECT_EQ(IndexOf(racers, &b), 1);
    EXPECT_EQ(IndexOf(Yield(3), 3), 0);
}

}  // namespace
