#pragma once

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/CrowdSettings.h"

namespace engine {
class GameObject;
class NavMesh;
class NavMeshAgent;
class NavMeshSettings;
class Scene;
}  // namespace engine

namespace engine::detail {

/// The engine's navigation meshes (one per scene that has NavMeshSettings) and its live agents,
/// which it steps in the navigation phase of every frame.
class NavigationSystem : public Service {
public:
    explicit NavigationSystem(Engine& engine);
    ~NavigationSystem() override;

    /// The system of the engine running `object`'s scene.
    static NavigationSystem& Of(const GameObject& object);

    /// Hooks the navigation phase once per engine; later calls do nothing.
    void Install();

    /// Makes `mesh` the mesh of `owner`'s scene (replacing its old one) and puts the agents waiting
    /// for a mesh on it; agents that had a path re-plan it on the new mesh.
    void SetMesh(NavMeshSettings& owner, std::unique_ptr<NavMesh> mesh);
    /// Drops `owner`'s mesh; its agents go off the mesh.
    void RemoveMesh(const NavMeshSettings& owner);
    NavMesh* MeshOf(const NavMeshSettings& owner) const;
    /// The mesh of `object`'s scene, or else the first one; null when there is none.
    NavMesh* MeshFor(const GameObject& object) const;
    std::vector<const NavMesh*> Meshes() const;

    /// An agent that became active and enabled; it joins a mesh at once when one is in reach.
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    const std::vector<NavMeshAgent*>& Agents() const { return _agents; }

    /// The crowd settings of every mesh, those loaded now and those to come.
    const CrowdSettings& GetCrowdSettings() const { return _crowdSettings; }
    void SetCrowdSettings(const CrowdSettings& settings);

    /// Steps every crowd by the frame's game time and moves the agents' objects.
    void Update();

private:
    struct Entry {
        const NavMeshSettings* owner;
        const Scene* scene;
        std::unique_ptr<NavMesh> mesh;
    };

    void AttachWaitingAgents();

    Engine* _engine;
    std::vector<Entry> _meshes;
    std::vector<NavMeshAgent*> _agents;
    std::vector<NavMeshAgent*> _snapshot;
    CrowdSettings _crowdSettings;
    bool _installed = false;
};

}  // namespace engine::detail
