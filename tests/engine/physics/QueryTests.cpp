/*
 * Checks ray casts, sphere casts and overlap queries against one small fixed scene. The QueryTests
 * constructor builds that scene before each test: a floor with its top at y = 0, a one-unit crate
 * from y = 1.5 to 2.5 and a trigger from y = 4 to 6, stacked on the y axis. Expected distances
 * follow from those heights, so moving an object changes the numbers in several tests. A
 * parameterised suite reuses the scene to cross layer masks with trigger rules.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

class QueryTests : public PhysicsFixture {
protected:
    QueryTests() {
        ground = GetEngine().Project().LayerIndex("Ground");
        player = GetEngine().Project().LayerIndex("Player");
        GameObject& floor = CreateObject("Floor");
        floor.SetLayer(ground);
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        // The centre at -0.5 with height 1 puts the top face at y = 0, which the sphere checks
        // below rely on.
        floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        crate = &CreateObject("Crate");
        crate->SetLayer(player);
        crate->GetTransform().SetPosition({0, 2, 0});
        crate->AddComponent<BoxCollider>();
        // Kinematic, so gravity does not pull the crate away from y = 2.
        crate->AddComponent<Rigidbody>().SetKinematic(true);
        CreateTrigger("Zone", {0, 5, 0}, {2, 2, 2});
    }
    int ground = 0;
    int player = 0;
    // Owned by the scene; kept here so that a test can compare the hit's rigidbody with the
    // crate's own.
    GameObject* crate = nullptr;
};

TEST_F(QueryTests, RaycastReportsTheClosestHit) {
    RaycastHit hit;
    // The direction has length 2, yet the distance expected below is 10 - 2.5 = 7.5 world units,
    // so direction length must not scale the result. Ignoring triggers lets the ray pass through
    // Zone, which it meets first.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -2, 0}, &hit, 100, LayerMask::Everything(),
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->Name(), "Crate");
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_EQ(hit.normal, Vector3::Up());
    EXPECT_EQ(hit.rigidbody, crate->GetComponent<Rigidbody>());
    // A ray of length 7 ends at y = 3, half a unit above the crate.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit, 7, LayerMask::Everything(),
                                  QueryTriggerInteraction::Ignore));  // too short
}

struct MaskCase {
    const char* name;
    const char* layers;  // G: ground, P: player
    QueryTriggerInteraction triggers;
    const char* expected;  // first hit straight down from y = 10, "" for none
};

class QueryMaskTests : public QueryTests, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(QueryMaskTests, LayerMaskAndTriggerRuleFilterTheRay) {
    // Layer 0 is in the mask for every case, so whether Zone is hit depends on the trigger rule
    // alone. In the "Nothing" case it is the sole layer left, and ignoring triggers then leaves no
    // hit.
    LayerMask mask = LayerMask::Of(0);  // the trigger's layer
    for (const char* c = GetParam().layers; *c != '\0'; ++c) {
        mask.value |= LayerMask::Of(*c == 'G' ? ground : player).value;
    }
    RaycastHit hit;
    const bool found = Physics::Raycast({0, 10, 0}, Vector3::Down(), &hit, 100, mask, GetParam().triggers);
    // The collider is read only after a hit; a miss becomes an empty string to match the table.
    EXPECT_EQ(found ? hit.collider->Name() : std::string(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, QueryMaskTests,
    ::testing::Values(MaskCase{"All", "GP", QueryTriggerInteraction::Collide, "Zone"},
                      MaskCase{"Global", "GP", QueryTriggerInteraction::UseGlobal, "Zone"},
                      MaskCase{"NoTriggers", "GP", QueryTriggerInteraction::Ignore, "Crate"},
                      MaskCase{"GroundOnly", "G", QueryTriggerInteraction::Ignore, "Floor"},
                      MaskCase{"PlayerOnly", "P", QueryTriggerInteraction::Ignore, "Crate"},
                      MaskCase{"Nothing", "", QueryTriggerInteraction::Ignore, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTests, GlobalTriggerRuleCanBeSwitchedOff) {
    World().SetQueriesHitTriggers(false);
    RaycastHit hit;
    // Leaves out the mask and trigger arguments, so the world's setting decides. With it off, the
    // ray passes Zone and reaches the crate.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::Down(), &hit, 100));
    EXPECT_EQ(hit.collider->Name(), "Crate");
}

TEST_F(QueryTests, SphereCastStopsWhereTheSphereTouches) {
    RaycastHit hit;
    // The crate's side is at x = 0.5 and the sphere's centre at x = 0.8, so its radius of 0.5
    // overlaps the crate sideways by 0.2.
    ASSERT_TRUE(Physics::SphereCast({0.8f, 10, 0}, 0.5f, Vector3::Down(), &hit, 100,
                                    LayerMask{LayerMask::Of(ground).value | LayerMask::Of(player).value},
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->Name(), "Crate");  // the ray would miss the crate, the sphere does not
    // It meets the crate's edge 0.3 m off its centre: sqrt(0.5² - 0.3²) = 0.4 above the top face.
    EXPECT_NEAR(hit.distance, 7.5f - 0.4f, 0.03f);
}

TEST_F(QueryTests, SphereCastFromInsideACollider) {
    const LayerMask crateOnly = LayerMask::Of(player);
    RaycastHit hit;
    // The sphere spans y = 2.3 to 2.9 and so starts 0.2 deep in the crate's top face. Moving out
    // reports no hit, while moving further in reports one at distance 0.
    EXPECT_FALSE(Physics::SphereCast({0, 2.6f, 0}, 0.3f, Vector3::Up(), &hit, 5, crateOnly));  // leaving it
    ASSERT_TRUE(Physics::SphereCast({0, 2.6f, 0}, 0.3f, Vector3::Down(), &hit, 5, crateOnly));
    EXPECT_NEAR(hit.distance, 0, 1e-3f);
}

TEST_F(QueryTests, SphereChecksFindOverlaps) {
    // The sphere's lowest point is y = -0.1, just inside the floor; in the next check it is y =
    // 0.1, which leaves a gap.
    EXPECT_TRUE(Physics::CheckSphere({0, 0.1f, 0}, 0.2f, LayerMask::Of(ground)));
    EXPECT_FALSE(Physics::CheckSphere({0, 0.3f, 0}, 0.2f, LayerMask::Of(ground)));
    EXPECT_FALSE(Physics::CheckSphere({0, 0.1f, 0}, 0.2f, LayerMask::Of(player)));
    // Spans y = -0.2 to 1.6, which reaches the floor's top at 0 and the crate's bottom at 1.5 but
    // stays well below Zone at 4.
    const std::vector<Collider*> found = Physics::OverlapSphere({0, 0.7f, 0}, 0.9f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(
        Physics::OverlapSphere({0, 5, 0}, 0.5f, LayerMask::Everything(), QueryTriggerInteraction::Ignore)
            .empty());
    // Into caller storage: what was in it before is replaced.
    std::vector<Collider*> results(3, nullptr);
    EXPECT_EQ(Physics::OverlapSphere({0, 0.7f, 0}, 0.9f, results), 2u);
    // Compares element by element, so both overloads must also return the colliders in the same
    // order.
    EXPECT_EQ(results, found);
    EXPECT_EQ(Physics::OverlapSphere({0, 5, 0}, 0.5f, results, LayerMask::Everything(),
                                     QueryTriggerInteraction::Ignore),
              0u);
    EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace engine::testing
