/*
 * Loads physics components from scene JSON through the scene manager and checks the resulting
 * objects. Load writes the files into the fixture's folder, starts the asynchronous load and steps
 * frames, so the tests can look at a finished operation and at live components. The cases cover
 * fields that are read correctly, a bad value that fails the load, and a bad value that is
 * replaced with a warning.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/SceneManager.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

class SceneFileTests : public PhysicsFixture {
protected:
    // Returns the operation rather than asserting on it, because one caller expects the load to
    // fail. The material file is written every time, though just one scene refers to it.
    std::shared_ptr<AsyncOperation> Load(const std::string& json) {
        std::ofstream(dir.File("ice.asset.json"))
            << R"({"type": "engine.PhysicsMaterial", "fields": {"dynamicFriction": 0.05, "bounciness": 0.5,
                  "frictionCombine": "Minimum", "bounceCombine": "Maximum"}})";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the load below opens it.
        std::ofstream(dir.File("s.scene.json")) << json;
        auto load = GetEngine().Scenes().LoadSceneAsync("s.scene.json");
        // The load needs frames to make progress; the first test asserts that three are enough for
        // it to be done.
        StepFrames(3);
        return load;
    }
};

TEST_F(SceneFileTests, PhysicsComponentsReadTheirFields) {
    auto load = Load(R"({"objects": [
  {"id": "door", "layer": "Player", "position": [0, 2, 0], "components": [
    {"type": "engine.CapsuleCollider", "fields": {"_radius": 0.3, "_height": 1.5, "_direction": "Z",
                                                  "_material": {"asset": "ice.asset.json"}}},
    {"type": "engine.Rigidbody", "fields": {"_mass": 3, "_isKinematic": true, "_interpolation": "Interpolate",
                                            "_constraints": ["FreezePositionY", "FreezeRotationX"]}},
    {"type": "engine.HingeJoint", "fields": {"_axis": [0, 1, 0], "_useLimits": true, "_minAngle": -45}}]}
]})");
    ASSERT_TRUE(load->IsDone());
    // An ASSERT, since the lines below take front() of the found bodies, which is undefined on an
    // empty list.
    ASSERT_FALSE(load->Failed()) << load->Error();
    auto* body = GetEngine().Scenes().FindAll<Rigidbody>().front();
    EXPECT_EQ(body->Mass(), 3);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(body->Interpolation(), RigidbodyInterpolation::Interpolate);
    // The JSON lists constraint names in an array; they must come out combined as bit flags.
    EXPECT_EQ(body->Constraints(),
              RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX);
    auto* capsule = body->GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->Direction(), CapsuleDirection::Z);
    ASSERT_NE(capsule->SharedMaterial(), nullptr);
    EXPECT_EQ(capsule->SharedMaterial()->bounceCombine, PhysicsMaterialCombine::Maximum);
    // The capsule is listed before the rigidbody in the JSON, so the link between them must not
    // depend on the body coming first.
    EXPECT_EQ(capsule->AttachedRigidbody(), body);
    auto* hinge = body->GetComponent<HingeJoint>();
    // The joint has to be built by the end of the load frames, not just have its fields filled in.
    EXPECT_TRUE(hinge->IsBuilt());
    EXPECT_EQ(hinge->MinAngle(), -45);
}

TEST_F(SceneFileTests, BadValuesFailTheLoadWithTheirPlace) {
    auto load = Load(R"({"objects": [{"id": "box", "components": [
    {"type": "engine.Rigidbody", "fields": {"_constraints": ["FreezeSideways"]}}]}]})");
    ASSERT_TRUE(load->Failed());
    // The message must name both the field and the rejected value, so that whoever wrote the scene
    // can find the mistake.
    EXPECT_NE(load->Error().find("_constraints"), std::string::npos) << load->Error();
    EXPECT_NE(load->Error().find("FreezeSideways"), std::string::npos) << load->Error();
}

TEST_F(SceneFileTests, ZeroMassIsRefusedWithAWarning) {
    // Unlike an unknown constraint name, neither the zero mass nor the negative box size may fail
    // the load.
    auto load = Load(R"({"objects": [{"id": "box", "components": [
    {"type": "engine.BoxCollider", "fields": {"_size": [-1, 1, 1]}},
    {"type": "engine.Rigidbody", "fields": {"_mass": 0}}]}]})");
    ASSERT_FALSE(load->Failed()) << load->Error();
    EXPECT_TRUE(Logged().Contains("mass must be above 0", LogLevel::Warning));
    // The refused 0 leaves the body with mass 1.
    EXPECT_EQ(GetEngine().Scenes().FindAll<Rigidbody>().front()->Mass(), 1);
    StepFrames(10);
    EXPECT_LT(GetEngine().Scenes().FindAll<Rigidbody>().front()->Position().y, 0);  // falls like a body
}

}  // namespace
}  // namespace engine::testing
