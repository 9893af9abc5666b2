/*
 * Checks that a Ref stops giving out its pointer once the engine object it follows is destroyed.
 * The tests build objects through the fixture, take refs of several kinds, destroy something and
 * step a frame, because destruction is only carried out at the end of a frame. A ref to an
 * interface or another part pairs the pointer with an owner, and it is the owner's life that
 * decides whether the ref reads missing.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {
namespace {

class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void Hit(int amount) = 0;
};

// A component without the interface, added ahead of the Crate so that a lookup by interface has
// something to pass over.
class Padding : public Component {
public:
    int unrelated = 0;
};

// The interface is not the first base, so a correct Ref must adjust the pointer.
class Crate : public Component, public IDamageable {
public:
    int damage = 0;
    void Hit(int amount) override { damage += amount; }
};

class RefTest : public EngineFixture {};

TEST_F(RefTest, UnsetRefReadsMissing) {
    Ref<Crate> unset;
    Ref<Crate> null = nullptr;
    EXPECT_TRUE(unset.IsMissing());
    EXPECT_FALSE(null);
    EXPECT_EQ(unset, null);
    EXPECT_EQ(unset, nullptr);
    EXPECT_EQ(unset.Owner(), nullptr);
}

TEST_F(RefTest, ObjectRefReadsMissingOnceTheDestroyIsProcessed) {
    GameObject& object = CreateObject("Box");
    Crate& crate = object.AddComponent<Crate>();
    Ref<GameObject> objectRef(&object);
    Ref<Crate> crateRef(&crate);
    Ref<Crate> copy = crateRef;

    Destroy(object);
    EXPECT_EQ(objectRef.Get(), &object);  // still there until the end of the frame
    StepFrames(1);
    EXPECT_TRUE(objectRef.IsMissing());
    EXPECT_TRUE(crateRef.IsMissing());
    EXPECT_EQ(copy, nullptr);
    // Calls the operator by name to see the pointer it yields; writing copy->damage here would
    // dereference null.
    EXPECT_EQ(copy.operator->(), nullptr);
}

TEST_F(RefTest, ComponentRefReadsMissingWhenOnlyTheComponentGoes) {
    GameObject& object = CreateObject("Box");
    Crate& crate = object.AddComponent<Crate>();
    Ref<GameObject> objectRef(&object);
    // Held as the base type, so the ref must follow this one component and not the object, which
    // stays alive.
    Ref<Component> componentRef(&crate);
    Destroy(crate);
    StepFrames(1);
    EXPECT_TRUE(componentRef.IsMissing());
    EXPECT_EQ(objectRef.Get(), &object);
    EXPECT_EQ(object.GetComponent<Crate>(), nullptr);
}

TEST_F(RefTest, RefToAnInterfaceOfAComponent) {
    GameObject& object = CreateObject("Box");
    object.AddComponent<Padding>();
    Crate& crate = object.AddComponent<Crate>();

    IDamageable* found = object.GetComponent<IDamageable>();
    // The cast makes both sides IDamageable pointers; that subobject sits at a different address
    // from the start of the Crate.
    ASSERT_EQ(found, static_cast<IDamageable*>(&crate));
    EXPECT_EQ(object.GetComponents<IDamageable>().size(), 1u);

    Ref<IDamageable> direct(&crate);
    // Four ways to the same ref: from the component, from a part plus its owner, by conversion,
    // and from the bare interface pointer, where the owner has to be found from the pointer alone.
    Ref<IDamageable> viaOwner(found, &crate);
    Ref<IDamageable> converted = Ref<Crate>(&crate);
    Ref<IDamageable> fromInterface = RefToInterface(found);
    EXPECT_EQ(direct, viaOwner);
    EXPECT_EQ(converted, direct);
    EXPECT_EQ(fromInterface, direct);
    EXPECT_EQ(direct.Owner(), &crate);
    EXPECT_EQ(fromInterface.Owner(), &crate);
    // The hits go through two refs and add up in one Crate: 3 + 4 = 7.
    direct->Hit(3);
    (*converted).Hit(4);
    EXPECT_EQ(crate.damage, 7);

    Destroy(object);
    StepFrames(1);
    EXPECT_FALSE(direct);
    EXPECT_FALSE(viaOwner);
    EXPECT_FALSE(converted);
    EXPECT_FALSE(fromInterface);
}

// An interface whose implementer is no engine object has no life to follow.
TEST_F(RefTest, RefToAnInterfaceOfAPlainObjectReadsMissing) {
    struct Plain : IDamageable {
        void Hit(int) override {}
    } plain;
    EXPECT_TRUE(RefToInterface<IDamageable>(&plain).IsMissing());
    EXPECT_TRUE(RefToInterface<IDamageable>(nullptr).IsMissing());
}

TEST_F(RefTest, PartRefWithoutAnOwnerReadsMissing) {
    GameObject& object = CreateObject("Box");
    Crate& crate = object.AddComponent<Crate>();
    // The pointer itself is good, but with no owner there is no life to follow, so the ref counts
    // as missing from the start.
    Ref<IDamageable> orphan(&crate, nullptr);
    EXPECT_TRUE(orphan.IsMissing());
    // The transform is followed through its GameObject, so destroying the object ends this ref
    // too.
    Ref<Transform> transform(&object.GetTransform(), &object);
    EXPECT_EQ(transform.Get(), &object.GetTransform());
    Destroy(object);
    StepFrames(1);
    EXPECT_TRUE(transform.IsMissing());
}

}  // namespace
}  // namespace engine::testing
