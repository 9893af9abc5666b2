#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/ProjectSettings.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace engine::testing {

/// A content folder whose project names a few layers; "Player" and "Ghost" do not collide.
struct PhysicsContent {
    TempDir dir;
    PhysicsContent() {
        std::ofstream(dir.File("project.json")) << R"({
  "layers": ["Default", "Ground", "Player", "Ghost"],
  "ignoreCollisions": [["Player", "Ghost"]],
  "gravity": [0, -9.81, 0],
  "fixedTimestep": 0.02
})";
    }
    EngineConfig Config() const {
        EngineConfig config;
        config.frameTime = 0.02;  // one physics step per frame
        config.contentDir = dir.Path().string();
        return config;
    }
};

/// Records the contact reports its object receives.
class ContactRecorder : public Component {
public:
    std::vector<std::string> collisions;  ///< other object per OnCollisionEnter
    std::vector<std::string> triggers;    ///< other collider's object per OnTriggerEnter
    Collision last;
    std::uint64_t firstCollisionStep = 0;

    void OnCollisionEnter(const Collision& collision) override {
        if (collisions.empty()) {
            firstCollisionStep = GetGameObject().GetScene()->GetEngine().GetTime().physicsStepCount;
        }
        collisions.push_back(collision.gameObject->Name());
        last = collision;
    }
    void OnTriggerEnter(Collider& other) override { triggers.push_back(other.Name()); }
};

/// A headless engine with physics, one step per frame, and helpers to build small worlds.
class PhysicsFixture : protected PhysicsContent, public EngineFixture {
protected:
    PhysicsFixture() : EngineFixture(Config()) { InstallPhysics(GetEngine()); }

    PhysicsWorld& World() { return GetEngine().GetService<PhysicsWorld>(); }

    /// A static box whose top face is at y = 0, 40 m wide.
    GameObject& CreateFloor(PhysicsMaterialCombine combine = PhysicsMaterialCombine::Average,
                            float friction = 0.6f) {
        GameObject& floor = CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        auto& box = floor.AddComponent<BoxCollider>();
        box.SetSize({40, 1, 40});
        if (friction != 0.6f || combine != PhysicsMaterialCombine::Average) {
            box.SetSharedMaterial(Material(friction, combine));
        }
        return floor;
    }

    static std::shared_ptr<PhysicsMaterial> Material(float friction, PhysicsMaterialCombine combine,
                                                     float bounciness = 0) {
        auto material = std::make_shared<PhysicsMaterial>();
        material->dynamicFriction = material->staticFriction = friction;
        material->frictionCombine = combine;
        material->bounciness = bounciness;
        return material;
    }

    /// A 1 m box, with a body unless `withBody` is false.
    GameObject& CreateBox(const std::string& name, Vector3 position, bool withBody = true, float mass = 1) {
        GameObject& object = CreateObject(name);
        object.GetTransform().SetPosition(position);
        object.AddComponent<BoxCollider>();
        if (withBody) {
            object.AddComponent<Rigidbody>().SetMass(mass);
        }
        return object;
    }

    GameObject& CreateTrigger(const std::string& name, Vector3 position, Vector3 size) {
        GameObject& object = CreateObject(name);
        object.GetTransform().SetPosition(position);
        auto& box = object.AddComponent<BoxCollider>();
        box.SetTrigger(true);
        box.SetSize(size);
        return object;
    }

    static Rigidbody& Body(GameObject& object) { return *object.GetComponent<Rigidbody>(); }
};

}  // namespace engine::testing
