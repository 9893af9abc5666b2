#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/nav/CrowdSettings.h"
#include "engine/nav/NavMeshBuildSettings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace engine {

/// A scene's navigation surface at run time: the Detour mesh, a query object for paths and the
/// crowd its agents move in. Owned by the navigation service; valid until its scene unloads.
class NavMesh {
public:
    /// Most agents one mesh moves at once; further agents stay off the mesh.
    static constexpr int MaxAgents = 256;
    /// Largest agent radius the crowd's neighbour search is sized for, metres.
    static constexpr float MaxAgentRadius = 2.0f;

    /// Loads Detour tile data (as made by BuildNavMeshData); null with `error` set when unusable.
    static std::unique_ptr<NavMesh> Create(std::vector<std::uint8_t> data,
                                           const NavMeshBuildSettings& settings, std::string& error);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// The nearest surface point within the box of `halfExtents` around `point`; false when none.
    bool SamplePosition(Vector3 point, Vector3 halfExtents, Vector3& hit) const;
    /// Corner points of the shortest path over the surface (empty when there is none).
    std::vector<Vector3> FindPath(Vector3 from, Vector3 to) const;
    /// The same into `path` (cleared first), which keeps its storage between calls.
    void FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& path) const;
    /// Surface triangles (three points each) for drawing.
    std::vector<Vector3> SurfaceTriangles() const;
    /// End points of the off-mesh links (two points each), read once when the mesh is made.
    const std::vector<Vector3>& LinkSegments() const { return _links; }
    int PolygonCount() const;

    /// The tile data, for saving as a baked file.
    const std::vector<std::uint8_t>& Data() const { return _data; }
    const NavMeshBuildSettings& Settings() const { return _settings; }

    /// The crowd's avoidance; the agents take a new neighbour range at the next update.
    const CrowdSettings& GetCrowdSettings() const { return _crowdSettings; }
    void SetCrowdSettings(const CrowdSettings& settings);

    /// The Detour objects, for the agents and tools; valid while this mesh lives.
    dtNavMesh& Detour() const { return *_mesh; }
    dtNavMeshQuery& Query() const { return *_query; }
    dtCrowd& Crowd() const { return *_crowd; }

private:
    NavMesh() = default;
    void CollectLinkSegments();

    std::vector<std::uint8_t> _data;
    NavMeshBuildSettings _settings;
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;
    std::vector<Vector3> _links;
    CrowdSettings _crowdSettings;
};

}  // namespace engine
