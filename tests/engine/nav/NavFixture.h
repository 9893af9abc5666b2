#pragma once

#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {

/// A headless engine with physics and navigation, and helpers to lay out a course of boxes.
class NavFixture : public EngineFixture {
protected:
    NavFixture() {
        InstallPhysics(GetEngine());
        InstallNavigation(GetEngine());
    }

    /// A static box whose top face is at `top`, centred on (x, z), of full size `size`.
    GameObject& AddBox(const std::string& name, Vector3 center, Vector3 size) {
        GameObject& object = CreateObject(name);
        object.GetTransform().SetPosition(center);
        object.AddComponent<BoxCollider>().SetSize(size);
        return object;
    }
    /// A floor 1 m thick whose top is at y = 0.
    GameObject& AddFloor(Vector3 center, float sizeX, float sizeZ) {
        return AddBox("Floor", center - Vector3(0, 0.5f, 0), {sizeX, 1, sizeZ});
    }
    /// The scene's settings object, built now from what is in the scene.
    NavMeshSettings& BuildMesh(std::vector<OffMeshLink> links = {}) {
        GameObject& object = CreateObject("Navigation");
        object.SetActive(false);  // build once, with the links, when activated
        auto& settings = object.AddComponent<NavMeshSettings>();
        settings.SetOffMeshLinks(std::move(links));
        object.SetActive(true);
        return settings;
    }
    NavMeshAgent& AddAgent(const std::string& name, Vector3 position) {
        GameObject& object = CreateObject(name);
        object.GetTransform().SetPosition(position);
        return object.AddComponent<NavMeshAgent>();
    }
    /// Steps frames until `done` holds or `seconds` pass; true when it held.
    template <class F>
    bool RunUntil(F done, double seconds) {
        const double end = GetEngine().GetTime().unscaledTime + seconds;
        while (GetEngine().GetTime().unscaledTime < end) {
            if (done()) {
                return true;
            }
            StepFrames(1);
        }
        return done();
    }
};

}  // namespace engine::testing
