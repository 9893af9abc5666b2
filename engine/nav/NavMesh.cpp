/*
 * Turns baked navigation tile data into a live Detour mesh, and answers nearest-point and path
 * questions on it. Create checks the bytes, hands Detour a copy, then sets up the query and crowd
 * on that mesh, in that order because both point into it. Path and sampling calls share the single
 * query object, which keeps search state inside, so calls on one mesh must not overlap across
 * threads. Crowd settings are clamped before they reach Detour, and the drawing and counting
 * functions read the one loaded tile directly.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/nav/NavMeshFile.h"
#include "engine/nav/detail/NavConstants.h"

namespace engine {

namespace {
constexpr int MaxQueryNodes = 4096;
constexpr int MaxPathPolys = 512;
constexpr int MaxAvoidanceDepth = 5;
/// Agent radii; a neighbour range below it would not even see agents touching this one.
constexpr float MinNeighbourRange = 2;

/// Obstacle avoidance of the crowd's agents: adaptive sampling (type 0, used by all agents).
void SetUpAvoidance(dtCrowd& crowd, const CrowdSettings& settings) {
    // The casts to unsigned char below lose nothing, because the settings passed in are either the
    // defaults or already clamped.
    dtObstacleAvoidanceParams params{};
    // Adaptive sampling starts around the desired velocity times this bias, so 0.5 centres the
    // first pattern at half the desired speed.
    params.velBias = 0.5f;
    params.weightDesVel = 2.0f;
    params.weightCurVel = 0.75f;
    params.weightSide = 0.75f;
    params.weightToi = 2.5f;
    params.horizTime = 2.5f;
    params.gridSize = 33;
    params.adaptiveDivs = static_cast<unsigned char>(settings.avoidanceDivisions);
    params.adaptiveRings = static_cast<unsigned char>(settings.avoidanceRings);
    params.adaptiveDepth = static_cast<unsigned char>(settings.avoidanceDepth);
    crowd.setObstacleAvoidanceParams(0, &params);
}
}  // namespace

std::unique_ptr<NavMesh> NavMesh::Create(std::vector<std::uint8_t> data, const NavMeshBuildSettings& settings,
                                         std::string& error) {
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->_data = std::move(data);
    mesh->_settings = settings;
    // The raw pointers go straight into the object, so every early return below frees them through
    // the destructor.
    mesh->_mesh = dtAllocNavMesh();
    mesh->_query = dtAllocNavMeshQuery();
    mesh->_crowd = dtAllocCrowd();
    if (mesh->_mesh == nullptr || mesh->_query == nullptr || mesh->_crowd == nullptr || mesh->_data.empty()) {
        error = mesh->_data.empty() ? "empty navigation data" : "out of memory";
        return nullptr;
    }
    // An empty result means the data passed; the assignment also clears any text the caller left
    // in error.
    if (error = CheckNavTile(mesh->_data); !error.empty()) {
        return nullptr;
    }
    // Detour owns (and frees) its own copy; ours stays for saving.
    const int size = static_cast<int>(mesh->_data.size());
    auto* copy = static_cast<unsigned char*>(dtAlloc(mesh->_data.size(), DT_ALLOC_PERM));
    std::memcpy(copy, mesh->_data.data(), mesh->_data.size());
    if (dtStatusFailed(mesh->_mesh->init(copy, size, DT_TILE_FREE_DATA))) {
        // Detour takes the copy over only when init succeeds, so a failed init leaves it to be
        // freed here.
        dtFree(copy);
        error = "the navigation data is not a valid tile (wrong version or damaged)";
        return nullptr;
    }
    if (dtStatusFailed(mesh->_query->init(mesh->_mesh, MaxQueryNodes)) ||
        !mesh->_crowd->init(MaxAgents, MaxAgentRadius, mesh->_mesh)) {
        error = "cannot set up path queries on the navigation mesh";
        return nullptr;
    }
    // Must follow the crowd's init, which fills the avoidance parameters with Detour's own
    // defaults.
    SetUpAvoidance(*mesh->_crowd, mesh->_crowdSettings);
    mesh->CollectLinkSegments();
    return mesh;
}

CrowdSettings CrowdSettings::Clamped() const {
    CrowdSettings clamped = *this;
    clamped.avoidanceDivisions = std::clamp(avoidanceDivisions, 1, DT_MAX_PATTERN_DIVS);
    clamped.avoidanceRings = std::clamp(avoidanceRings, 1, DT_MAX_PATTERN_RINGS);
    clamped.avoidanceDepth = std::clamp(avoidanceDepth, 1, MaxAvoidanceDepth);
    // A range of 1 becomes 2, while NaN or infinity becomes the default 12.
    clamped.neighbourRange = std::isfinite(neighbourRange) ? std::max(neighbourRange, MinNeighbourRange)
                                                           : CrowdSettings{}.neighbourRange;
    return clamped;
}

void NavMesh::SetCrowdSettings(const CrowdSettings& settings) {
    _crowdSettings = settings.Clamped();
    // Detour's parameters have no neighbour range, so that value is only kept in _crowdSettings
    // for its readers.
    SetUpAvoidance(*_crowd, _crowdSettings);
}

NavMesh::~NavMesh() {
    // The crowd and query refer to the mesh, so it goes last, taking its tile copy with it.
    // Detour's free functions accept null, which a half-built object relies on.
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

bool NavMesh::SamplePosition(Vector3 point, Vector3 halfExtents, Vector3& hit) const {
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero reference when the box holds no polygon, hence the second
    // test. hit is left untouched on failure.
    if (dtStatusFailed(_query->findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, nearest)) ||
        ref == 0) {
        return false;
    }
    hit = {nearest[0], nearest[1], nearest[2]};
    return true;
}

std::vector<Vector3> NavMesh::FindPath(Vector3 from, Vector3 to) const {
    std::vector<Vector3> path;
    FindPath(from, to, path);
    return path;
}

void NavMesh::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& path) const {
    path.clear();
    dtQueryFilter filter;
    // Half extents: each end point snaps to the surface within 2 m sideways and 4 m up or down.
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    _query->findNearestPoly(&from.x, extents, &filter, &startRef, start);
    _query->findNearestPoly(&to.x, extents, &filter, &endRef, end);
    if (startRef == 0 || endRef == 0) {
        return;
    }
    std::array<dtPolyRef, MaxPathPolys> polys;
    int count = 0;
    // If the end polygon cannot be reached, Detour gives the polygons leading to the closest one
    // it found, so the corners may stop short of the goal.
    _query->findPath(startRef, endRef, start, end, &filter, polys.data(), &count, MaxPathPolys);
    if (count == 0) {
        return;
    }
    std::array<float, MaxPathPolys * 3> corners;
    int cornerCount = 0;
    _query->findStraightPath(start, end, polys.data(), count, corners.data(), nullptr, nullptr, &cornerCount,
                             MaxPathPolys);
    for (int i = 0; i < cornerCount; ++i) {
        path.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    }
}

int NavMesh::PolygonCount() const {
    const dtNavMesh& mesh = *_mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    // Detour stores each off-mesh link as a polygon too: 40 polygons with 3 links count as 37.
    return tile != nullptr && tile->header != nullptr
               ? tile->header->polyCount - tile->header->offMeshConCount
               : 0;
}

std::vector<Vector3> NavMesh::SurfaceTriangles() const {
    std::vector<Vector3> out;
    const dtNavMesh& mesh = *_mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    if (tile == nullptr || tile->header == nullptr) {
        return out;
    }
    auto vertex = [tile](const dtPoly& poly, const dtPolyDetail& pd, unsigned char index) {
        // Indices below vertCount name the polygon's own corners, later ones its extra detail
        // vertices. With 4 corners and vertBase 10, index 5 reads detail vertex 11.
        const float* v = index < poly.vertCount
                             ? &tile->verts[poly.verts[index] * 3]
                             : &tile->detailVerts[(pd.vertBase + index - poly.vertCount) * 3];
        return Vector3(v[0], v[1], v[2]);
    };
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        // Links have no surface, and detailMeshes holds entries for ground polygons only.
        if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
            continue;
        }
        const dtPolyDetail& pd = tile->detailMeshes[i];
        for (int t = 0; t < pd.triCount; ++t) {
            // Four bytes per triangle: three vertex indices, then edge flags that are not needed
            // here.
            const unsigned char* tri = &tile->detailTris[(pd.triBase + t) * 4];
            for (int k = 0; k < 3; ++k) {
                out.push_back(vertex(poly, pd, tri[k]));
            }
        }
    }
    return out;
}

void NavMesh::CollectLinkSegments() {
    _links.clear();
    // The cast picks the public const getTile; the non-const overload is private to dtNavMesh.
    const dtMeshTile* tile = static_cast<const dtNavMesh&>(*_mesh).getTile(0);
    if (tile == nullptr || tile->header == nullptr) {
        return;
    }
    for (int i = 0; i < tile->header->offMeshConCount; ++i) {
        const float* p = tile->offMeshCons[i].pos;
        _links.emplace_back(p[0], p[1], p[2]);
        _links.emplace_back(p[3], p[4], p[5]);
    }
}

}  // namespace engine
