/*
 * Checks which contact reports reach which objects, and that the world survives changes made
 * during or between those reports. Objects are built with the fixture's helpers, a ContactRecorder
 * is attached to the sides of interest, and frames are stepped so that physics can find the
 * overlaps. The recorders keep names in order of arrival, so comparing whole lists also rules out
 * repeated reports.
 */
#include <gtest/gtest.h>

#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

class ContactTests : public PhysicsFixture {
protected:
    // A kinematic box that moves along x through a trigger at x = 0.
    GameObject& CreateMover(Vector3 start) {
        // The fixed name matters: tests compare recorded names with "Mover". Being kinematic, the
        // box stays wherever it is put, without a floor.
        GameObject& mover = CreateBox("Mover", start);
        Body(mover).SetKinematic(true);
        return mover;
    }
    // Targets are interpolated from the starting point, with i running from 1 so that the last one
    // is exactly x. From -3 to 0 in 20 steps the box advances 0.15 m per step, far less than the 1
    // m width of a trigger, so it cannot jump over one.
    void MoveTo(GameObject& mover, float x, int steps = 20) {
        const Vector3 from = Body(mover).Position();
        for (int i = 1; i <= steps; ++i) {
            Body(mover).MovePosition(Vector3::Lerp(from, {x, from.y, from.z}, static_cast<float>(i) / steps));
            StepFrames(1);
        }
    }
};

TEST_F(ContactTests, EnteringATriggerReportsOnceToEachSidePerEntry) {
    GameObject& zone = CreateTrigger("Zone", {0, 5, 0}, {1, 1, 1});
    auto& zoneRecorder = zone.AddComponent<ContactRecorder>();
    GameObject& mover = CreateMover({-3, 5, 0});
    auto& moverRecorder = mover.AddComponent<ContactRecorder>();
    MoveTo(mover, 0);
    EXPECT_EQ(zoneRecorder.triggers, std::vector<std::string>{"Mover"});
    EXPECT_EQ(moverRecorder.triggers, std::vector<std::string>{"Zone"});
    // Both boxes are 1 m wide, so they part once the centres are more than 1 m apart. At x = 3 the
    // mover is well outside, which makes the return a second entry.
    MoveTo(mover, 3);
    MoveTo(mover, 0);
    EXPECT_EQ(zoneRecorder.triggers.size(), 2u);
    EXPECT_EQ(moverRecorder.triggers.size(), 2u);
    EXPECT_TRUE(moverRecorder.collisions.empty());
}

// There is no floor, so the crate falls right through the zone at y 1.5 to 2.5. The steps it
// spends inside must not add reports.
TEST_F(ContactTests, FallingDynamicBodyEntersATrigger) {
    GameObject& zone = CreateTrigger("Zone", {0, 2, 0}, {4, 1, 4});
    auto& zoneRecorder = zone.AddComponent<ContactRecorder>();
    CreateBox("Crate", {0, 4, 0});
    StepSeconds(1.5);
    EXPECT_EQ(zoneRecorder.triggers, std::vector<std::string>{"Crate"});
}

// Zone, wall and floor overlap from the start, but none has a body, and a pair without one gives
// neither trigger nor collision reports.
TEST_F(ContactTests, StaticCollidersReportNothing) {
    GameObject& zone = CreateTrigger("Zone", {0, 0, 0}, {4, 4, 4});
    auto& zoneRecorder = zone.AddComponent<ContactRecorder>();
    GameObject& wall = CreateBox("Wall", {0, 0, 0}, false);
    auto& wallRecorder = wall.AddComponent<ContactRecorder>();
    CreateFloor();
    StepSeconds(0.5);
    EXPECT_TRUE(zoneRecorder.triggers.empty());
    EXPECT_TRUE(wallRecorder.collisions.empty());
}

TEST_F(ContactTests, CollisionGoesToBothSidesWithTheOtherSide) {
    GameObject& floor = CreateFloor();
    auto& floorRecorder = floor.AddComponent<ContactRecorder>();
    GameObject& box = CreateBox("Box", {0, 1.5f, 0});
    auto& boxRecorder = box.AddComponent<ContactRecorder>();
    StepSeconds(1);
    // The later checks read the stored collision, which is filled only by a report, so the test
    // stops here if there was none. A single entry also shows that resting on the floor is not
    // reported again.
    ASSERT_EQ(boxRecorder.collisions, std::vector<std::string>{"Floor"});
    EXPECT_EQ(floorRecorder.collisions, std::vector<std::string>{"Box"});
    const Collision& hit = boxRecorder.last;
    EXPECT_EQ(hit.collider, floor.GetComponent<BoxCollider>());
    // The reported body belongs to the other side: none for the floor, which has only a collider,
    // and the box's own body in the floor's report.
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_GT(hit.contacts.front().normal.y, 0.9f);  // from the floor towards the box
    EXPECT_NEAR(hit.contacts.front().point.y, 0, 0.05f);
    // The box drops 1 m and arrives at about sqrt(2 * 9.81) = 4.4 m/s. The velocity is that of the
    // other side relative to the receiver, so the box sees it as positive y.
    EXPECT_GT(hit.relativeVelocity.y, 3.5f);  // the floor rises at the falling box
    EXPECT_EQ(floorRecorder.last.rigidbody, &Body(box));
}

TEST_F(ContactTests, LayersThatIgnoreEachOtherDoNotTouch) {
    const int player = GetEngine().Project().LayerIndex("Player");
    const int ghost = GetEngine().Project().LayerIndex("Ghost");
    GameObject& floor = CreateFloor();
    floor.SetLayer(ghost);
    floor.GetComponent<BoxCollider>()->SetEnabled(false);  // layer is read on entering the world
    floor.GetComponent<BoxCollider>()->SetEnabled(true);
    // Built by hand instead of with CreateBox, because the layer has to be set before the collider
    // and body enter the world. The floor, made by a helper, has to enter again for the same
    // reason.
    GameObject& box = CreateObject("Box");
    box.SetLayer(player);
    box.GetTransform().SetPosition({0, 1, 0});
    box.AddComponent<BoxCollider>();
    box.AddComponent<Rigidbody>();
    StepSeconds(1);
    EXPECT_LT(box.GetTransform().Position().y, -1);
}

// Switches off everything it touches and destroys itself, from inside the report.
class Breaker : public Component {
public:
    // Both changes hit objects of the contact that is being reported, so the delivery must cope
    // with a pair whose two sides vanish under it.
    void OnCollisionEnter(const Collision& collision) override {
        collision.gameObject->SetActive(false);
        Destroy(GetGameObject());
    }
    void OnTriggerEnter(Collider& other) override { other.SetEnabled(false); }
};

TEST_F(ContactTests, HandlersMayDisableAndDestroyWhatTheyTouch) {
    CreateFloor();
    GameObject& zone = CreateTrigger("Zone", {0, 3, 0}, {4, 1, 4});
    zone.AddComponent<ContactRecorder>();  // hears the entry before the breaker acts on it
    zone.AddComponent<Breaker>();
    GameObject& crate = CreateBox("Crate", {0, 4, 0});
    GameObject& bomb = CreateBox("Bomb", {3, 1, 0});  // kinematic: never touches the floor
    Body(bomb).SetKinematic(true);
    bomb.AddComponent<Breaker>();
    // The target's bottom is 0.2 m above the bomb's top, so it lands on the bomb early in the run.
    // Both stand at x = 3, clear of the zone, which ends at x = 2.
    GameObject& target = CreateBox("Target", {3, 2.2f, 0});
    StepSeconds(2);
    EXPECT_FALSE(target.ActiveSelf());
    EXPECT_EQ(zone.GetComponent<ContactRecorder>()->triggers, std::vector<std::string>{"Crate"});
    EXPECT_FALSE(crate.GetComponent<BoxCollider>()->Enabled());
    // An empty list would let the loop below pass without checking a name. The bomb is looked up
    // by name because its reference must not be used once it has destroyed itself.
    EXPECT_FALSE(GetScene().RootObjects().empty());
    for (const auto& root : GetScene().RootObjects()) {
        EXPECT_NE(root->Name(), "Bomb");
    }
}

TEST_F(ContactTests, UnloadingASceneWithBodiesAndJointsLeavesAnEmptyWorld) {
    Scene& other = GetEngine().Scenes().CreateScene("Other");
    GameObject& a = other.CreateObject("A");
    a.AddComponent<BoxCollider>();
    a.AddComponent<Rigidbody>();
    GameObject& b = other.CreateObject("B");
    b.GetTransform().SetPosition({0, 1, 0});
    b.AddComponent<BoxCollider>().SetTrigger(true);
    b.AddComponent<Rigidbody>();
    // The joint ties two bodies that leave in the same unload, so it has to let go whichever of
    // them is removed first.
    b.AddComponent<ConeTwistJoint>().SetConnectedBody(a.GetComponent<Rigidbody>());
    StepFrames(3);
    EXPECT_EQ(World().ObjectCount(), 3);  // two bodies and the trigger following the second
    // The unload is asynchronous and gets a few frames to finish before the world is counted. The
    // test's own scene holds no physics objects, so the count must drop to exactly 0.
    GetEngine().Scenes().UnloadSceneAsync("Other");
    StepFrames(3);
    EXPECT_EQ(World().ObjectCount(), 0);
}

// The mover never moves: the first entry comes from the overlap at the start and the second from
// switching the zone back on, which must forget what was inside before.
TEST_F(ContactTests, ReenabledTriggerReportsTheBodyInsideAgain) {
    GameObject& zone = CreateTrigger("Zone", {0, 5, 0}, {2, 2, 2});
    auto& zoneRecorder = zone.AddComponent<ContactRecorder>();
    CreateMover({0, 5, 0});
    StepFrames(2);
    zone.SetActive(false);
    StepFrames(2);
    zone.SetActive(true);
    StepFrames(2);
    EXPECT_EQ(zoneRecorder.triggers.size(), 2u);
}

// The sensor rides on the carrier's body: it hears the crate that falls in, never its own body, and
// a second sensor of the same body never hears the first.
TEST_F(ContactTests, ABodysTriggersSeeOtherBodiesButNotTheirOwn) {
    GameObject& carrier = CreateMover({0, 1, 0});
    // The sensors get no body of their own, so as children their colliders belong to the carrier's
    // body. They overlap the carrier and each other completely.
    auto addSensor = [&](const char* name) -> GameObject& {
        GameObject& sensor = CreateObject(name, &carrier);
        auto& box = sensor.AddComponent<BoxCollider>();
        box.SetTrigger(true);
        box.SetSize({3, 3, 3});
        return sensor;
    };
    auto& sensorRecorder = addSensor("Sensor").AddComponent<ContactRecorder>();
    addSensor("Twin");
    // These steps come before the crate exists, so that a report of the carrier or the twin would
    // be seen on its own.
    StepFrames(5);
    EXPECT_TRUE(sensorRecorder.triggers.empty());
    CreateBox("Crate", {0, 4, 0});
    // The sensors reach up to y = 2.5 and the crate's bottom starts at 3.5. It falls in, comes to
    // rest on the carrier and must be reported once.
    StepSeconds(1);
    EXPECT_EQ(sensorRecorder.triggers, std::vector<std::string>{"Crate"});
}

}  // namespace
}  // namespace engine::testing
