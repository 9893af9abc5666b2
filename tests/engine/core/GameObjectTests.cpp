/*
 * Checks the object tree: component searches, paths, activity, sibling order, argument checks and
 * the structure version. The tests start from one fixture tree whose tagged components carry
 * numbers, so a search result reads as a list showing both what was found and in which order. One
 * branch is switched off while the object under it keeps its own flag on, which separates searches
 * that skip inactive objects from those that include them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

// Not derived from Component, so a search by it cannot rely on the component base class alone.
class ITagged {
public:
    virtual ~ITagged() = default;
    virtual int Tag() const = 0;
};

class Tagged : public Component, public ITagged {
public:
    explicit Tagged(int tag) : _tag(tag) {}
    int Tag() const override { return _tag; }

private:
    int _tag;
};

// Carries no tag, so tag searches must pass over it; on the root it is added before the tagged
// component.
class Plain : public Component {};

std::vector<int> Tags(const std::vector<ITagged*>& found) {
    std::vector<int> tags;
    for (const ITagged* each : found) {
        tags.push_back(each->Tag());
    }
    return tags;
}

// Root(1, plain) > [Off(2, inactive) > Deep(3)], Mid(4) > Leaf(5, 6)
class GameObjectTest : public EngineFixture {
protected:
    // The objects exist by now, as member initialisers run before this body. Leaf gets 5 before 6,
    // the order the searches expect.
    GameObjectTest() {
        _root.AddComponent<Plain>();
        _root.AddComponent<Tagged>(1);
        _off.AddComponent<Tagged>(2);
        _deep.AddComponent<Tagged>(3);
        _mid.AddComponent<Tagged>(4);
        _leaf.AddComponent<Tagged>(5);
        _leaf.AddComponent<Tagged>(6);
        _off.SetActive(false);
    }

    // Initialised in declaration order: a parent must stand above its children, and Off above Mid
    // makes it the earlier sibling.
    GameObject& _root = CreateObject("Root");
    GameObject& _off = CreateObject("Off", &_root);
    GameObject& _deep = CreateObject("Deep", &_off);
    GameObject& _mid = CreateObject("Mid", &_root);
    GameObject& _leaf = CreateObject("Leaf", &_mid);
};

TEST_F(GameObjectTest, FindsComponentsByClassOrInterfaceDepthFirst) {
    EXPECT_EQ(_root.GetComponent<ITagged>()->Tag(), 1);
    EXPECT_NE(_root.GetComponent<Plain>(), nullptr);
    EXPECT_EQ(_mid.GetComponent<Plain>(), nullptr);
    EXPECT_THAT(Tags(_leaf.GetComponents<ITagged>()), ElementsAre(5, 6));
    // Tags 2 and 3 are absent: Deep's own flag is on, but its parent Off is inactive.
    EXPECT_THAT(Tags(_root.GetComponentsInChildren<ITagged>()), ElementsAre(1, 4, 5, 6));
    EXPECT_THAT(Tags(_root.GetComponentsInChildren<ITagged>(true)), ElementsAre(1, 2, 3, 4, 5, 6));
    // The starting object is held to the same rule: Off is inactive, so even its own component is
    // missed.
    EXPECT_EQ(_off.GetComponentInChildren<ITagged>(), nullptr);
    EXPECT_EQ(_off.GetComponentInChildren<ITagged>(true)->Tag(), 2);
    EXPECT_EQ(_leaf.GetComponentInParent<Plain>(), _root.GetComponent<Plain>());
    // Plain sits above Leaf, and a search downwards does not reach it.
    EXPECT_EQ(_leaf.GetComponent<Tagged>()->GetComponentInChildren<Plain>(), nullptr);
}

TEST_F(GameObjectTest, PathsNameTheChainFromTheRoot) {
    EXPECT_EQ(_deep.Path(), "Root/Off/Deep");
    EXPECT_EQ(GetScene().Find("Root/Mid/Leaf"), &_leaf);
    EXPECT_EQ(GetScene().Find("Root"), &_root);
    EXPECT_EQ(GetScene().Find("Root/Nope"), nullptr);
    // A path starts at a root object, so a child's bare name finds nothing.
    EXPECT_EQ(GetScene().Find("Mid"), nullptr);
    EXPECT_EQ(_root.FindChild("Off/Deep"), &_deep);
    EXPECT_EQ(_leaf.GetComponent<Tagged>()->Describe(),
              "Root/Mid/Leaf/engine::testing::(anonymous namespace)::Tagged");
}

TEST_F(GameObjectTest, ActiveInHierarchyFollowsEveryParent) {
    EXPECT_FALSE(_deep.ActiveInHierarchy());
    EXPECT_TRUE(_deep.ActiveSelf());
    EXPECT_FALSE(_deep.GetComponent<Tagged>()->IsActiveAndEnabled());
    _off.SetActive(true);
    EXPECT_TRUE(_deep.GetComponent<Tagged>()->IsActiveAndEnabled());
    _root.SetActive(false);
    EXPECT_FALSE(_leaf.ActiveInHierarchy());
    EXPECT_FALSE(_leaf.GetComponent<Tagged>()->IsActiveAndEnabled());
}

TEST_F(GameObjectTest, RejectsBadArguments) {
    EXPECT_THROW(_root.SetLayer(32), ArgumentOutOfRangeError);
    EXPECT_THROW(_root.SetLayer(-1), ArgumentOutOfRangeError);
    _root.SetLayer(31);
    EXPECT_EQ(_root.Layer(), 31);
    EXPECT_THROW(_root.AddComponent(std::unique_ptr<Component>()), ArgumentNullError);
    EXPECT_THROW(_root.AddChild(nullptr), ArgumentNullError);
    EXPECT_THROW(GetScene().Adopt(nullptr), ArgumentNullError);
    // Still the two from the fixture: the refused null added nothing.
    EXPECT_EQ(_root.Components().size(), 2u);
}

TEST_F(GameObjectTest, SiblingIndexReordersChildren) {
    EXPECT_EQ(_mid.GetTransform().SiblingIndex(), 1u);
    _mid.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(_root.Children()[0].get(), &_mid);
    // Mid's subtree now comes first as a whole: 4, 5, 6, then Off's 2, 3.
    EXPECT_THAT(Tags(_root.GetComponentsInChildren<ITagged>(true)), ElementsAre(1, 4, 5, 6, 2, 3));
    _mid.GetTransform().SetSiblingIndex(99);  // clamped to the last place
    EXPECT_EQ(_root.Children()[1].get(), &_mid);
    EXPECT_EQ(_root.GetTransform().SiblingIndex(), 0u);
}

// Lists gathered from the scenes hold while the structure version stays: it must move with every
// object or component that comes, goes or changes trees, and stay put on activation.
TEST_F(GameObjectTest, StructureVersionMovesWhenObjectsComeOrGoNotOnActivation) {
    Engine& engine = GetEngine();
    const struct {
        const char* change;
        std::function<void()> apply;
        bool moves;
    } cases[] = {
        {"component added", [&] { _leaf.AddComponent<Plain>(); }, true},
        {"object added", [&] { CreateObject("New", &_mid); }, true},
        {"object moved", [&] { _leaf.GetTransform().SetParent(&_root.GetTransform()); }, true},
        {"object deactivated", [&] { _mid.SetActive(false); }, false},
        {"object activated", [&] { _off.SetActive(true); }, false},
        {"component destroyed",
         [&] {
             // Stepping a frame before the version is compared gives the destruction time to take
             // effect.
             Destroy(*_leaf.GetComponent<Tagged>());
             StepFrames(1);
         },
         true},
        {"object destroyed",
         [&] {
             Destroy(_deep);
             StepFrames(1);
         },
         true},
    };
    // The cases share one tree and run in order, so each starts from what the earlier ones left:
    // Leaf hangs under Root by the time its component is destroyed.
    for (const auto& c : cases) {
        const std::uint64_t before = engine.StructureVersion();
        c.apply();
        EXPECT_EQ(engine.StructureVersion() != before, c.moves) << c.change;
    }
}

}  // namespace
}  // namespace engine::testing
