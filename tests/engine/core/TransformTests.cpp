/*
 * Checks a transform hierarchy: how local values combine into world poses, how world placement and
 * reparenting turn back into local values, and whether cached world poses follow changes. The
 * fixture builds a turned and scaled parent, a child below it and a separate root, which the tests
 * then move about. The later tests compare the cached poses bit for bit with a reference that
 * recomposes them from local values up the chain. Reads matter as much as writes there, since
 * reading a world pose is what fills the cache.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/engine/math/MathTestUtil.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {
namespace {

// Used for lengths and scales; Euler angles get a looser 1e-2 because they are in degrees.
constexpr float Tolerance = 1e-4f;

class TransformTest : public EngineFixture {
protected:
    // Parent at (1, 2, 3), turned 90 degrees about Y (its +X points to world -Z), scaled 2.
    TransformTest() {
        _parent.SetLocalPosition({1, 2, 3});
        _parent.SetLocalEulerAngles({0, 90, 0});
        _parent.SetLocalScale({2, 2, 2});
        _child.SetLocalPosition({1, 0, 0});
        _child.SetLocalEulerAngles({0, 90, 0});
        _child.SetLocalScale({1, 3, 1});
    }

    // Members are initialized in the order they are declared, so the parent must stay above the
    // child, whose initializer uses it. All three exist before the constructor body sets their
    // values.
    Transform& _parent = CreateObject("Parent").GetTransform();
    Transform& _child = CreateObject("Child", &_parent.GetGameObject()).GetTransform();
    Transform& _other = CreateObject("Other").GetTransform();
};

TEST_F(TransformTest, WorldValuesComeFromTheParentChain) {
    // The child's offset (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and added to (1,
    // 2, 3), which gives (1, 2, 1). The turns add up to 180 degrees, and the scale is 2 times (1,
    // 3, 1).
    EXPECT_TRUE(Near(_child.Position(), {1, 2, 1}, Tolerance));
    EXPECT_TRUE(SameRotation(_child.Rotation(), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(Near(_child.LossyScale(), {2, 6, 2}, Tolerance));
    EXPECT_TRUE(Near(_child.EulerAngles(), {0, 180, 0}, 1e-2f));

    // A grandchild one unit ahead of the child: the child faces world -Z.
    Transform& grandchild = CreateObject("Grandchild", &_child.GetGameObject()).GetTransform();
    // The child's world scale along Z is 2, so a local 0.5 is one world unit, from z = 1 to z = 0.
    grandchild.SetLocalPosition({0, 0, 0.5f});
    EXPECT_TRUE(Near(grandchild.Position(), {1, 2, 0}, Tolerance));

    _child.SetPosition({5, 5, 5});
    EXPECT_TRUE(Near(_child.Position(), {5, 5, 5}, Tolerance));
    EXPECT_TRUE(Near(_child.LocalPosition(), _parent.InverseTransformPoint({5, 5, 5}), Tolerance));
    _child.SetRotation(Quaternion::Identity());
    // To stand unrotated in the world, the child has to undo its parent's 90 degrees.
    EXPECT_TRUE(SameRotation(_child.LocalRotation(), Quaternion::Euler(0, -90, 0)));
}

TEST_F(TransformTest, DirectionsFollowTheWorldRotation) {
    EXPECT_TRUE(Near(_parent.Forward(), Vector3::Right(), Tolerance));
    EXPECT_TRUE(Near(_parent.Right(), Vector3::Back(), Tolerance));
    EXPECT_TRUE(Near(_parent.Up(), Vector3::Up(), Tolerance));
    EXPECT_TRUE(Near(_child.Forward(), Vector3::Back(), Tolerance));

    // A positive turn about X tips the nose down, and the up axis swings to the front.
    _other.SetEulerAngles({90, 0, 0});
    EXPECT_TRUE(Near(_other.Forward(), Vector3::Down(), Tolerance));
    EXPECT_TRUE(Near(_other.Up(), Vector3::Forward(), Tolerance));
}

TEST_F(TransformTest, PointsRoundTripThroughAChainWithUnevenScale) {
    // With uneven scale the order of scaling and turning matters at each level, so an inverse that
    // undoes them in the wrong order no longer gets the point back, as it could with an even
    // scale.
    _parent.SetLocalScale({2, 0.5f, 3});
    _child.SetLocalEulerAngles({20, 30, 40});
    for (const Vector3 point : {Vector3(0, 0, 0), Vector3(1, -2, 3), Vector3(-7.5f, 0.25f, 12)}) {
        EXPECT_TRUE(Near(_child.InverseTransformPoint(_child.TransformPoint(point)), point, Tolerance))
            << point;
        EXPECT_TRUE(Near(_child.TransformPoint(_child.InverseTransformPoint(point)), point, 1e-3f)) << point;
        EXPECT_TRUE(Near(_child.InverseTransformVector(_child.TransformVector(point)), point, Tolerance))
            << point;
    }
    EXPECT_TRUE(Near(_parent.TransformPoint(_child.LocalPosition()), _child.Position(), Tolerance));
    // Z is scaled by 3 and then turned onto world +X; scaling after the turn would give 2 instead.
    EXPECT_TRUE(Near(_parent.TransformPoint({0, 0, 1}), Vector3(1, 2, 3) + Vector3(3, 0, 0), Tolerance));
}

TEST_F(TransformTest, InverseVectorsDivideByAnyScaleButExactlyOneAndZero) {
    _other.SetLocalEulerAngles({20, 30, 40});
    const Vector3 vector{1.5f, -2.25f, 3.125f};
    // The object is a root, so its own rotation and scale are all that the inverse has to undo.
    const Vector3 rotated = _other.Rotation().Inverse() * vector;
    // The floats right next to 1 on both sides. A shortcut that skips the division for a scale of
    // "about one" would give a slightly different result for them and fail the exact comparison
    // below.
    const float above = std::nextafter(1.0f, 2.0f);
    const float below = std::nextafter(1.0f, 0.0f);
    const std::array<Vector3, 5> scales{Vector3(1, 1, 1), Vector3(1, 1, above), Vector3(below, 1, 1),
                                        Vector3(1, 0, 1), Vector3(-1, 1, 1)};
    for (const Vector3 scale : scales) {
        _other.SetLocalScale(scale);
        // An axis flattened to zero can't be inverted; its component comes back as 0, not as
        // infinity or NaN.
        const auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        const Vector3 expected{div(rotated.x, scale.x), div(rotated.y, scale.y), div(rotated.z, scale.z)};
        const Vector3 got = _other.InverseTransformVector(vector);
        // Compared by component, since the == of Vector3 is approximate and would hide a
        // difference in the last bit.
        EXPECT_TRUE(got.x == expected.x && got.y == expected.y && got.z == expected.z)
            << scale << ": " << got;
    }
}

TEST_F(TransformTest, EulerAnglesAreDegreesInZeroTo360) {
    _other.SetLocalEulerAngles({30, 45, 60});
    EXPECT_TRUE(Near(_other.LocalEulerAngles(), {30, 45, 60}, 1e-2f));
    _other.SetEulerAngles({0, -90, 0});
    // Negative angles are read back wrapped: -90 becomes 270.
    EXPECT_TRUE(Near(_other.EulerAngles(), {0, 270, 0}, 1e-2f));
    EXPECT_TRUE(Near(_other.Forward(), Vector3::Left(), Tolerance));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    _other.SetLocalPosition({4, 0, 0});
    _other.SetLocalEulerAngles({0, 45, 0});
    _other.SetLocalScale({2, 2, 2});

    _other.SetParent(&_parent);  // keeps its world pose
    EXPECT_EQ(_other.Parent(), &_parent);
    EXPECT_TRUE(Near(_other.Position(), {4, 0, 0}, Tolerance));
    EXPECT_TRUE(SameRotation(_other.Rotation(), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(Near(_other.LossyScale(), {2, 2, 2}, Tolerance));
    // The world scale of 2 is divided by the parent's 2, so the local scale becomes 1.
    EXPECT_TRUE(Near(_other.LocalScale(), {1, 1, 1}, Tolerance));
    // The fixture's child already holds index 0, and a new child goes to the end.
    EXPECT_EQ(_other.SiblingIndex(), 1u);

    _other.SetParent(nullptr, false);  // keeps its local values
    EXPECT_EQ(_other.Parent(), nullptr);
    EXPECT_TRUE(Near(_other.LocalScale(), {1, 1, 1}, Tolerance));
    // Under the parent the local turn had become 45 - 90 = -45 degrees. Detaching with false keeps
    // that number, which now counts as the world turn.
    EXPECT_TRUE(SameRotation(_other.Rotation(), Quaternion::Euler(0, -45, 0)));

    _other.SetParent(&_child, false);
    EXPECT_TRUE(Near(_other.LocalScale(), {1, 1, 1}, Tolerance));
    // The local scale stays 1, so the object takes on the child's world scale as it is.
    EXPECT_TRUE(Near(_other.LossyScale(), {2, 6, 2}, Tolerance));
    EXPECT_TRUE(_other.IsChildOf(_parent));
    EXPECT_EQ(&_other.Root(), &_parent);
    // The path starts below the object that is asked, so the parent's own name is not part of it.
    EXPECT_EQ(_parent.Find("Child/Other"), &_other);
}

TEST_F(TransformTest, ParentingToItselfOrADescendantThrows) {
    // A cycle would leave the chain without a root, and walks up the parents would not end. The
    // checks below the throws make sure that a refused call changes neither link.
    EXPECT_THROW(_parent.SetParent(&_child), InvalidOperationError);
    EXPECT_THROW(_parent.SetParent(&_parent), InvalidOperationError);
    EXPECT_EQ(_child.Parent(), &_parent);
    EXPECT_EQ(_parent.Parent(), nullptr);
    // The parent has one child, so 1 is the first index out of range.
    EXPECT_THROW(_parent.GetChild(1), ArgumentOutOfRangeError);
}

TEST_F(TransformTest, ObjectsCreatedUnderAParentJoinItsScene) {
    Scene& second = GetEngine().Scenes().CreateScene("Second");
    // The scene asked to create the object gives way to the parent's: a child can't live in
    // another scene than its parent.
    GameObject& made = second.CreateObject("Made", &_parent.GetGameObject());
    EXPECT_EQ(made.GetScene(), &GetScene());
    EXPECT_EQ(made.Parent(), &_parent.GetGameObject());
}

// The world pose composed from the local values up the chain on every call, as a reference for the
// cached one (the same arithmetic, so the two must agree to the bit).
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
// Recursion stops at a root, whose local values are its world values. Below that, the offset is
// scaled, then turned, then moved by the parent's pose, and the parent's rotation stands on the
// left. The order of operations must stay the same as in the engine's code, since regrouping float
// arithmetic can change the last bit and the tests compare exactly.
Pose ComposedPose(const Transform& t) {
    if (t.Parent() == nullptr) {
        return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    }
    const Pose p = ComposedPose(*t.Parent());
    return {p.position + p.rotation * Vector3::Scale(p.scale, t.LocalPosition()),
            p.rotation * t.LocalRotation(), Vector3::Scale(p.scale, t.LocalScale())};
}

// Exact components (the operators == of the math types are approximate).
std::array<float, 3> Exact(Vector3 v) {
    return {v.x, v.y, v.z};
}
std::array<float, 4> Exact(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

// Covers changes at the root, in the middle and of the links themselves, and compares every object
// after each one, so a stale pose shows up at the step that caused it.
TEST_F(TransformTest, CachedWorldPosesFollowEveryChangeUpTheChain) {
    Transform& grandchild = CreateObject("Grandchild", &_child.GetGameObject()).GetTransform();
    grandchild.SetLocalPosition({0, 1, 0.5f});
    // The changes run in this order on one shared tree, each from the state the last one left.
    // "new parent moved" reaches the grandchild because the step before put the child under the
    // other root; moving or removing an entry changes what the later ones test.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"root moved",
         [&] {
             _parent.SetLocalPosition({-3, 1, 7});
         }},
        {"root turned",
         [&] {
             _parent.Rotate({10, 20, 30});
         }},
        {"root scaled",
         [&] {
             _parent.SetLocalScale({1, 0.5f, 3});
         }},
        {"middle placed in world space",
         [&] {
             // World placement computes local values from the parent's world pose, so a stale
             // parent would spoil the stored values too.
             _child.SetPositionAndRotation({5, 5, 5}, Quaternion::Euler(0, 30, 0));
         }},
        {"middle moved to another parent", [&] { _child.SetParent(&_other, false); }},
        {"new parent moved",
         [&] {
             _other.Translate({0, 2, 0});
         }},
        {"middle moved back keeping its pose", [&] { _child.SetParent(&_parent); }},
        {"grandchild to the root", [&] { grandchild.SetParent(nullptr, false); }},
        {"grandchild back under the middle", [&] { grandchild.SetParent(&_child, false); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        (void)grandchild.Position();  // the cache is filled before each change
        change();
        // The root that took no part in a change is compared as well, so a change that leaks into
        // another tree is caught.
        for (const Transform* t : {&_parent, &_child, &_other, &grandchild}) {
            const Pose expected = ComposedPose(*t);
            EXPECT_EQ(Exact(t->Position()), Exact(expected.position)) << t->GetGameObject().Name();
            EXPECT_EQ(Exact(t->Rotation()), Exact(expected.rotation)) << t->GetGameObject().Name();
            EXPECT_EQ(Exact(t->LossyScale()), Exact(expected.scale)) << t->GetGameObject().Name();
        }
    }
}

// Writes anywhere in a tree, each followed by reads of only a few objects, so that the cache holds
// every mix of fresh and stale poses; each read must still match the pose composed from scratch.
TEST_F(TransformTest, CachedPosesStayRightWhenOnlySomeObjectsAreRead) {
    std::vector<Transform*> nodes = {&_parent, &_child, &_other};
    for (int i = 0; i < 9; ++i) {
        // The vector grows with i, so the remainder is i itself: node 3 goes under node 0, node 4
        // under node 1, node 6 under node 3. This makes twelve nodes, and since node 1 is already
        // a child of node 0, the longest chain 0-1-4-7-10 is five deep.
        Transform* parent = nodes[static_cast<std::size_t>(i) % nodes.size()];
        nodes.push_back(&CreateObject("Node", &parent->GetGameObject()).GetTransform());
    }
    // A fixed seed makes a failing run repeatable with the same toolchain. The standard fixes the
    // numbers of mt19937 but not those of the distribution, nor the order in which the arguments
    // of Euler are evaluated, so another toolchain may run other poses.
    std::mt19937 random(7);
    auto pick = [&] { return nodes[random() % nodes.size()]; };
    auto value = [&] { return std::uniform_real_distribution<float>(-2, 2)(random); };
    for (int step = 0; step < 400; ++step) {
        Transform& target = *pick();
        switch (random() % 5) {
            case 0:
                target.SetLocalPosition({value(), value(), value()});
                break;
            case 1:
                target.SetLocalRotation(Quaternion::Euler(30 * value(), 30 * value(), 30 * value()));
                break;
            case 2:
                // Values from -2 to 2 give factors between 0.5 and 1.5. Scale never gets to zero,
                // which world placement under such a parent would have to divide by.
                target.SetLocalScale({1 + value() / 4, 1, 1 - value() / 4});
                break;
            case 3:
                target.SetPositionAndRotation({value(), value(), value()},
                                              Quaternion::Euler(0, 40 * value(), 0));
                break;
            default: {
                Transform* parent = pick();
                // Linking a node below itself would throw and end the test. The check must also
                // hold for the target itself, since both picks can return the same node; such a
                // step changes nothing.
                if (!parent->IsChildOf(target)) {
                    target.SetParent(parent, random() % 2 == 0);
                }
            }
        }
        // Two reads for twelve nodes leave most poses as they were, stale or fresh, for the next
        // write to meet. The reference asks for local values alone, so it doesn't depend on the
        // cached world poses.
        for (int read = 0; read < 2; ++read) {
            const Transform& t = *pick();
            const Pose expected = ComposedPose(t);
            // The first mismatch ends the test, since later steps build on the same tree and would
            // mostly repeat it.
            ASSERT_EQ(Exact(t.Position()), Exact(expected.position)) << "step " << step;
            ASSERT_EQ(Exact(t.Rotation()), Exact(expected.rotation)) << "step " << step;
            ASSERT_EQ(Exact(t.LossyScale()), Exact(expected.scale)) << "step " << step;
        }
    }
}

// A parent links the children whose pose was read; one that is destroyed or moves to another
// parent must leave that list, or the parent's next change walks into it (ASan shows the former).
TEST_F(TransformTest, ReadChildrenThatAreDestroyedOrMovedAwayLeaveTheParentsList) {
    GameObject& parent = _parent.GetGameObject();
    std::vector<Transform*> children;
    for (const char* name : {"A", "B", "C", "D"}) {
        children.push_back(&CreateObject(name, &parent).GetTransform());
        children.back()->SetLocalPosition({1, 0, 0});
    }
    // These reads are what links the four children to the parent; without them the test would have
    // nothing to unlink.
    for (Transform* child : children) {
        (void)child->Position();
    }
    // B and D leave from the middle and the end of the row, and C moves away later, so A is the
    // one left between its old neighbours. The pointers to B and D must not be used from here on.
    Destroy(children[1]->GetGameObject());
    Destroy(children[3]->GetGameObject());
    StepFrames(1);
    // C keeps its local (1, 0, 0), so it ends at (1, 5, 0) under the other root, while A follows
    // the parent to (4, 0, -2).
    children[2]->SetParent(&_other, false);
    _parent.SetLocalPosition({4, 0, 0});
    _other.SetLocalPosition({0, 5, 0});
    // The fixture's child was not read in the loop above, so it stands for a child that this test
    // did not link before the parent moved.
    for (const Transform* t : {children[0], children[2], &_child}) {
        EXPECT_EQ(Exact(t->Position()), Exact(ComposedPose(*t).position)) << t->GetGameObject().Name();
    }
}

// The one-pass world placement gives the very local values of placing position, then rotation.
TEST_F(TransformTest, PlacingPositionAndRotationAtOnceMatchesPlacingThemInTurn) {
    // Both start as equal siblings under a parent that is turned and unevenly scaled, so any
    // difference comes from the way they were placed.
    Transform& inTurn = CreateObject("InTurn", &_child.GetGameObject()).GetTransform();
    Transform& atOnce = CreateObject("AtOnce", &_child.GetGameObject()).GetTransform();
    const Vector3 position{0.3f, -1.7f, 4.1f};
    const Quaternion rotation = Quaternion::Euler(12, 250, -33);
    inTurn.SetPosition(position);
    inTurn.SetRotation(rotation);
    atOnce.SetPositionAndRotation(position, rotation);
    EXPECT_EQ(Exact(atOnce.LocalPosition()), Exact(inTurn.LocalPosition()));
    EXPECT_EQ(Exact(atOnce.LocalRotation()), Exact(inTurn.LocalRotation()));
}

}  // namespace
}  // namespace engine::testing
