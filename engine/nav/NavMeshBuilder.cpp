/*
 * Turns walkable triangles and hand-placed links into the bytes of a single Detour tile.
 * BuildNavMeshData checks the settings and the grid size, then voxelises the triangles, traces the
 * open surface into polygons and packs these with the links. Each stage returns an error text that
 * is empty on success, and the first one that is not ends the build. One rcConfig carries the
 * settings converted to cells through the stages; its grid width and height are filled in only
 * after the size check. Recast's intermediate objects sit in owning pointers, so an early return
 * frees them.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/detail/NavConstants.h"

namespace engine {

// Collects every broken rule instead of stopping at the first: a radius of 0 with a slope of 95
// yields both texts, joined by "; ".
std::string NavMeshBuildSettings::Validate() const {
    // Upper bounds keep the voxel grid and Detour's sizes meaningful (and exclude infinities).
    struct Rule {
        float value;
        float min;
        // Tells whether the minimum itself is allowed: a climb of 0 is usable, a cell size of 0
        // would be divided by.
        bool minIncluded;
        float max;
        const char* text;
    };
    const Rule rules[] = {
        {agentRadius, 0, false, 100, "agent radius must be within (0, 100] m"},
        {agentHeight, 0, false, 100, "agent height must be within (0, 100] m"},
        {maxClimb, 0, true, 100, "max climb must be within [0, 100] m"},
        {maxSlope, 0, true, 90, "max slope must be within 0..90 degrees"},
        {cellSize, 0, false, 10, "cell size must be within (0, 10] m"},
        {cellHeight, 0, false, 10, "cell height must be within (0, 10] m"},
    };
    std::string text;
    for (const Rule& rule : rules) {
        const bool aboveMin = rule.minIncluded ? rule.value >= rule.min : rule.value > rule.min;
        // Written as a negated "in range" test so that NaN, for which each comparison is false, is
        // rejected as well.
        if (!(aboveMin && rule.value <= rule.max)) {
            text += (text.empty() ? "" : "; ") + std::string(rule.text);
        }
    }
    return text;
}

namespace {

/// 4096 x 4096 cells: about 820 m square at the default cell size.
constexpr double MaxGridCells = 4096.0 * 4096.0;

// Recast allocates these objects with its own allocator and has a free function for each type, so
// a plain delete would not match. Overload resolution picks the right one.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

/// Logs nothing: failures come back as the result's error.
class QuietContext : public rcContext {
public:
    // False switches off both logging and timers in the base class.
    QuietContext() : rcContext(false) {}
};

// Converts metres to cells. It divides by both cell sizes, so the settings must have passed
// Validate; `width` and `height` stay 0 here.
rcConfig MakeConfig(const NavGeometry& geometry, const std::vector<OffMeshLink>& links,
                    const NavMeshBuildSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so the grid never grants an agent more
    // than its settings do. The defaults give 20 cells of height, 4 of climb and 3 of radius (0.5
    // / 0.2 = 2.5, rounded up).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Counted in cells: at the default cell size, isolated regions below 64 cells (2.56 m²) are
    // dropped, and those below 400 cells (16 m²) are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour's polygons have room for this many vertices and no more.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Height samples lie six cells apart, 1.2 m by default, and may miss the true surface by one
    // voxel height.
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    Vector3 min = geometry.BoundsMin(), max = geometry.BoundsMax();
    for (const OffMeshLink& link : links) {  // link ends must fall inside the tile
        min = Vector3::Min(min, Vector3::Min(link.start, link.end));
        max = Vector3::Max(max, Vector3::Max(link.start, link.end));
    }
    const float margin = s.cellSize;  // keeps border faces off the grid edge
    rcVcopy(cfg.bmin, &min.x);
    rcVcopy(cfg.bmax, &max.x);
    cfg.bmin[0] -= margin, cfg.bmin[2] -= margin;
    cfg.bmax[0] += margin, cfg.bmax[2] += margin;
    cfg.bmax[1] += s.agentHeight;
    return cfg;
}

/// Refuses grids that would not fit in memory (or in an int) before Recast allocates them.
std::string CheckGridSize(const rcConfig& cfg) {
    // Computed in double, because a huge span would overflow the int sizes of rcCalcGridSize. A
    // square of 1000 m at 0.2 m makes 25 million cells and is refused; at 0.25 m it makes 16
    // million and passes.
    const double cellsX = (static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs;
    const double cellsZ = (static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs;
    if (!std::isfinite(cellsX * cellsZ) || cellsX * cellsZ > MaxGridCells) {
        std::ostringstream text;
        text << "the walkable geometry spans " << cellsX << " x " << cellsZ << " cells (at most "
             << MaxGridCells << "); raise the cell size or split the course";
        return text.str();
    }
    return {};
}

/// Voxelises the triangles and keeps the open spans an agent fits on.
std::string Rasterize(rcContext& ctx, const NavGeometry& geometry, const rcConfig& cfg,
                      RecastPtr<rcCompactHeightfield>& out) {
    // Needed only until the compact heightfield is built from it, so it is freed on return.
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return "cannot allocate the voxel grid";
    }
    const float* verts = geometry.Vertices().data();
    const int nverts = static_cast<int>(geometry.Vertices().size() / 3);
    const int* tris = geometry.Indices().data();
    const int ntris = geometry.TriangleCount();
    // Area 0 means not walkable, and the next call marks just the triangles within the slope
    // limit. Steep ones are still rasterised, since they block the space they fill.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb)) {
        return "cannot rasterise the triangles";
    }
    // This filter makes spans walkable, such as a kerb within climbing height of the floor, while
    // the next two only take walkability away. Run after them, it could bring back spans they had
    // rejected.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    out.reset(rcAllocCompactHeightfield());
    if (!out || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *out)) {
        return "cannot build the compact heightfield";
    }
    // Pulls the surface back from walls and edges by the agent's radius, so that paths can treat
    // the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *out)) {
        return "cannot erode the walkable area by the agent radius";
    }
    return {};
}

/// Splits the open spans into regions and traces them into polygons with height detail.
std::string Polygonize(rcContext& ctx, rcCompactHeightfield& chf, const rcConfig& cfg,
                       RecastPtr<rcPolyMesh>& mesh, RecastPtr<rcPolyMeshDetail>& heights) {
    // The regions grow along the distance field, so it has to be built first. The 0 is the border
    // size: a single tile has no neighbours to overlap.
    if (!rcBuildDistanceField(&ctx, chf) ||
        !rcBuildRegions(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return "cannot build the surface regions";
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return "cannot trace the region contours";
    }
    mesh.reset(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) {
        return "cannot build the polygon mesh";
    }
    heights.reset(rcAllocPolyMeshDetail());
    if (!heights ||
        !rcBuildPolyMeshDetail(&ctx, *mesh, chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *heights)) {
        return "cannot build the height detail";
    }
    // Recast leaves the flags to its caller. A Detour filter passes only polygons that share a
    // flag with its include mask, so an unflagged polygon would be invisible to path queries.
    for (int i = 0; i < mesh->npolys; ++i) {
        if (mesh->areas[i] == RC_WALKABLE_AREA) {
            mesh->flags[i] = detail::WalkableFlag;
        }
    }
    return {};
}

/// Off-mesh connection arrays in Detour's layout.
struct LinkArrays {
    std::vector<float> verts, radii;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas, dirs;
    std::vector<unsigned int> ids;

    // The arrays run in parallel: entry i of each belongs to link i, with six floats per link in
    // `verts`. Two links make 12 floats and two entries in each of the others.
    explicit LinkArrays(const std::vector<OffMeshLink>& links) {
        for (std::size_t i = 0; i < links.size(); ++i) {
            const OffMeshLink& l = links[i];
            verts.insert(verts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
            radii.push_back(l.radius);
            flags.push_back(detail::WalkableFlag);
            areas.push_back(RC_WALKABLE_AREA);
            // Zero makes the connection one-way, from start to end.
            dirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
            // The link's position in the input list, so a connection in the mesh can be traced
            // back to it.
            ids.push_back(static_cast<unsigned int>(i));
        }
    }
};

std::string MakeTile(const rcPolyMesh& mesh, const rcPolyMeshDetail& heights,
                     const std::vector<OffMeshLink>& links, const NavMeshBuildSettings& s,
                     const rcConfig& cfg, std::vector<std::uint8_t>& out) {
    // The parameters below only borrow pointers to these arrays and to the Recast meshes, so all
    // of them must live until the tile is created.
    LinkArrays arrays(links);
    dtNavMeshCreateParams p{};
    p.verts = mesh.verts;
    p.vertCount = mesh.nverts;
    p.polys = mesh.polys;
    p.polyAreas = mesh.areas;
    p.polyFlags = mesh.flags;
    p.polyCount = mesh.npolys;
    p.nvp = mesh.nvp;
    p.detailMeshes = heights.meshes;
    p.detailVerts = heights.verts;
    p.detailVertsCount = heights.nverts;
    p.detailTris = heights.tris;
    p.detailTriCount = heights.ntris;
    p.offMeshConVerts = arrays.verts.data();
    p.offMeshConRad = arrays.radii.data();
    p.offMeshConFlags = arrays.flags.data();
    p.offMeshConAreas = arrays.areas.data();
    p.offMeshConDir = arrays.dirs.data();
    p.offMeshConUserID = arrays.ids.data();
    p.offMeshConCount = static_cast<int>(links.size());
    // These three are in metres, unlike their namesakes in `cfg`, which count cells.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.maxClimb;
    rcVcopy(p.bmin, mesh.bmin);
    rcVcopy(p.bmax, mesh.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    // Adds a bounding volume tree, which lets box queries skip most polygons instead of testing
    // them one by one.
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        return "cannot create the navigation tile (too many vertices for one tile?)";
    }
    // The buffer comes from Detour's allocator, so it is copied into the vector and then released
    // with dtFree.
    out.assign(data, data + size);
    dtFree(data);
    return {};
}

}  // namespace

NavMeshBuildResult BuildNavMeshData(const NavGeometry& geometry, const std::vector<OffMeshLink>& links,
                                    const NavMeshBuildSettings& settings) {
    NavMeshBuildResult result;
    // Runs first because the later steps divide by the cell sizes.
    if (result.error = settings.Validate(); !result.error.empty()) {
        return result;
    }
    if (geometry.Empty()) {
        result.error = "no walkable geometry (no static colliders on the walkable layers)";
        return result;
    }
    QuietContext ctx;
    rcConfig cfg = MakeConfig(geometry, links, settings);
    if (result.error = CheckGridSize(cfg); !result.error.empty()) {
        return result;
    }
    // Casts the cell counts to int, which is why the size check has to come before it.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    RecastPtr<rcCompactHeightfield> chf;
    RecastPtr<rcPolyMesh> mesh;
    RecastPtr<rcPolyMeshDetail> heights;
    if (result.error = Rasterize(ctx, geometry, cfg, chf); !result.error.empty()) {
        return result;
    }
    if (result.error = Polygonize(ctx, *chf, cfg, mesh, heights); !result.error.empty()) {
        return result;
    }
    // Not a failure to Recast: slopes, low ceilings or erosion can leave nothing to stand on.
    if (mesh->npolys == 0) {
        result.error = "the geometry has no surface an agent fits on";
        return result;
    }
    // Detour keeps vertex indices in 16 bits and refuses a tile with 65535 vertices or more.
    // Catching that here lets the message name the remedy.
    if (mesh->nverts >= 0xffff) {
        result.error = "the surface has too many vertices for one tile; raise the cell size";
        return result;
    }
    // Already set when MakeTile fails, so success is told by an empty `error` and not by this
    // count.
    result.polygonCount = mesh->npolys;
    result.error = MakeTile(*mesh, *heights, links, settings, cfg, result.data);
    return result;
}

}  // namespace engine
