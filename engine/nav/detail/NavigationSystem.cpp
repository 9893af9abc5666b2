/*
 * Keeps the navigation meshes and the live agents, and moves the agents once per physics step.
 * Agents and meshes can arrive in either order: an agent without a mesh stays listed until SetMesh
 * offers it one. Meshes are owned here while agents are only pointed to, so an agent is detached
 * before its mesh is replaced or destroyed. Update then runs each mesh in three stages: agent
 * parameters in, crowd step, results out to the agents.
 */
#include "engine/nav/detail/NavigationSystem.h"

#include <DetourCrowd.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSettings.h"

namespace engine::detail {

NavigationSystem::NavigationSystem(Engine& engine) : _engine(&engine) {}

// The meshes are members and still exist while this body runs, so each agent lets go of a live
// mesh.
NavigationSystem::~NavigationSystem() {
    for (NavMeshAgent* agent : _agents) {
        agent->Detach();
    }
}

NavigationSystem& NavigationSystem::Of(const GameObject& object) {
    Engine& engine = object.GetScene() != nullptr ? object.GetScene()->GetEngine() : Engine::Current();
    return engine.GetService<NavigationSystem>();
}

void NavigationSystem::Install() {
    // A second hook would run Update twice per phase and move the agents at double speed.
    if (_installed) {
        return;
    }
    _installed = true;
    // Agents move once per physics step, by the step's length, so that they travel the same way
    // whatever the frame rate (a crowd stepped by frames would, for one, accelerate and avoid in
    // coarser steps on a slow device).
    _engine->OnPhase(FramePhase::PhysicsAnimate, [this] { Update(); });
}

void NavigationSystem::SetCrowdSettings(const CrowdSettings& settings) {
    // The clamped copy is what is stored, so SetMesh compares new meshes against values that can
    // really be applied.
    _crowdSettings = settings.Clamped();
    for (const Entry& e : _meshes) {
        e.mesh->SetCrowdSettings(_crowdSettings);
    }
}

// `mesh` must not be null, as it is read at once.
void NavigationSystem::SetMesh(NavMeshSettings& owner, std::unique_ptr<NavMesh> mesh) {
    if (mesh->GetCrowdSettings() != _crowdSettings) {
        mesh->SetCrowdSettings(_crowdSettings);
    }
    auto it = std::find_if(_meshes.begin(), _meshes.end(), [&](const Entry& e) { return e.owner == &owner; });
    std::vector<NavMeshAgent*> replanned;
    if (it != _meshes.end()) {
        for (NavMeshAgent* agent : _agents) {
            if (agent->_mesh == it->mesh.get()) {
                // Whether the agent was travelling is read before Detach takes it off the mesh
                // that its path belongs to.
                if (agent->HasPath() || agent->PathPending()) {
                    replanned.push_back(agent);
                }
                agent->Detach();
            }
        }
        // This assignment destroys the old mesh, so the agents had to leave it first.
        it->mesh = std::move(mesh);
    } else {
        _meshes.push_back({&owner, owner.GetGameObject().GetScene(), std::move(mesh)});
    }
    AttachWaitingAgents();
    // Destinations are set again only after the agents have been offered the new mesh, since a
    // path is planned on the mesh the agent stands on.
    for (NavMeshAgent* agent : replanned) {
        agent->SetDestination(agent->Destination());
    }
}

void NavigationSystem::RemoveMesh(const NavMeshSettings& owner) {
    auto it = std::find_if(_meshes.begin(), _meshes.end(), [&](const Entry& e) { return e.owner == &owner; });
    if (it == _meshes.end()) {
        return;
    }
    for (NavMeshAgent* agent : _agents) {
        if (agent->_mesh == it->mesh.get()) {
            agent->Detach();
        }
    }
    // Erasing destroys the mesh, which is why its agents are detached above.
    _meshes.erase(it);
}

NavMesh* NavigationSystem::MeshOf(const NavMeshSettings& owner) const {
    for (const Entry& e : _meshes) {
        if (e.owner == &owner) {
            return e.mesh.get();
        }
    }
    return nullptr;
}

NavMesh* NavigationSystem::MeshFor(const GameObject& object) const {
    for (const Entry& e : _meshes) {
        if (e.scene == object.GetScene()) {
            return e.mesh.get();
        }
    }
    // An object whose scene has no mesh, or that has no scene, falls back to the oldest entry
    // still held.
    return _meshes.empty() ? nullptr : _meshes.front().mesh.get();
}

std::vector<const NavMesh*> NavigationSystem::Meshes() const {
    std::vector<const NavMesh*> meshes;
    for (const Entry& e : _meshes) {
        meshes.push_back(e.mesh.get());
    }
    return meshes;
}

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    // A duplicate entry would be updated twice in each step.
    if (std::find(_agents.begin(), _agents.end(), &agent) == _agents.end()) {
        _agents.push_back(&agent);
    }
    if (NavMesh* mesh = MeshFor(agent.GetGameObject())) {
        agent.Attach(*mesh, agent.GetTransform().Position());
    }
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    // This does not detach the agent, and once unlisted it is no longer reached by SetMesh,
    // RemoveMesh or the destructor.
    std::erase(_agents, &agent);
}

void NavigationSystem::AttachWaitingAgents() {
    for (NavMeshAgent* agent : _agents) {
        if (!agent->IsOnNavMesh()) {
            if (NavMesh* mesh = MeshFor(agent->GetGameObject())) {
                agent->Attach(*mesh, agent->GetTransform().Position());
            }
        }
    }
}

void NavigationSystem::Update() {
    const float deltaTime = _engine->GetTime().fixedDeltaTime;
    // The loops run over a copy, so adding or removing agents during the step cannot invalidate
    // them. The list of meshes is not copied and must stay unchanged until the step ends.
    _snapshot = _agents;
    for (const Entry& e : _meshes) {
        for (NavMeshAgent* agent : _snapshot) {
            if (agent->_mesh == e.mesh.get()) {
                agent->ApplyParameters();
            }
        }
        e.mesh->Crowd().update(deltaTime, nullptr);
        for (NavMeshAgent* agent : _snapshot) {
            if (agent->_mesh == e.mesh.get()) {
                agent->FollowCrowd(deltaTime);
            }
        }
    }
}

}  // namespace engine::detail
