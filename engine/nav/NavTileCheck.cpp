// The checks a navigation tile passes before Detour reads it. Detour trusts its tile data: it sizes
// its arrays from the header's counts and follows every index it finds, so a header that lies or a
// stray index is a write out of bounds. Every count, size and index Detour uses is checked here
// against the data it came with.
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/nav/NavMeshFile.h"

namespace engine {

namespace {

// Polygon and vertex indices are 16-bit in a tile.
constexpr std::int64_t MaxIndexed = 0xFFFF;

// Rounds up to a multiple of 4, the padding Detour puts after each section: 13 becomes 16, 12
// stays 12.
std::int64_t Aligned(std::int64_t size) {
    return (size + 3) & ~std::int64_t{3};
}

bool Finite(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

// The tile's sections, where Detour's addTile expects them.
struct Layout {
    std::int64_t verts = 0, polys = 0, links = 0, detailMeshes = 0, detailVerts = 0, detailTris = 0,
                 bvTree = 0, offMeshCons = 0, end = 0;
};

// Each section starts where the padded one before it ends, so the order here must be Detour's own.
// A vertex is three floats, 12 bytes; a detail triangle is 4 bytes, three vertex indices and the
// edge flags. With 3 vertices the polygons start 36 bytes after the vertices. The sums are 64-bit,
// since a count times a struct size may not fit in an int. Negative counts would move offsets
// backwards, so CheckCounts refuses them before calling this.
Layout LayoutOf(const dtMeshHeader& h) {
    Layout l;
    l.verts = Aligned(sizeof(dtMeshHeader));
    l.polys = l.verts + Aligned(std::int64_t{12} * h.vertCount);
    l.links = l.polys + Aligned(static_cast<std::int64_t>(sizeof(dtPoly)) * h.polyCount);
    l.detailMeshes = l.links + Aligned(static_cast<std::int64_t>(sizeof(dtLink)) * h.maxLinkCount);
    l.detailVerts =
        l.detailMeshes + Aligned(static_cast<std::int64_t>(sizeof(dtPolyDetail)) * h.detailMeshCount);
    l.detailTris = l.detailVerts + Aligned(std::int64_t{12} * h.detailVertCount);
    l.bvTree = l.detailTris + Aligned(std::int64_t{4} * h.detailTriCount);
    l.offMeshCons = l.bvTree + Aligned(static_cast<std::int64_t>(sizeof(dtBVNode)) * h.bvNodeCount);
    l.end =
        l.offMeshCons + Aligned(static_cast<std::int64_t>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    return l;
}

// Copies of the sections (the data need not be aligned for the structs).
template <class T>
std::vector<T> Section(const std::vector<std::uint8_t>& data, std::int64_t offset, int count) {
    // The count must already have passed CheckCounts: a negative one would turn into a huge size
    // here.
    std::vector<T> items(static_cast<std::size_t>(count));
    if (count > 0) {
        std::memcpy(items.data(), data.data() + offset, sizeof(T) * items.size());
    }
    return items;
}

// Checks the header alone, cheapest facts first, and returns the first thing wrong. The later
// checks build on what it settles: sections that lie inside the data, and polygons split into
// ground and off-mesh ones at `offMeshBase`.
std::string CheckCounts(const dtMeshHeader& h, std::size_t size) {
    // Magic and version come first because the other fields only have their meaning in this
    // format.
    if (h.magic != DT_NAVMESH_MAGIC) {
        return "not a Detour tile";
    }
    if (h.version != DT_NAVMESH_VERSION) {
        return "tile format version " + std::to_string(h.version) + ", expected " +
               std::to_string(DT_NAVMESH_VERSION);
    }
    const int counts[] = {h.polyCount,       h.vertCount,       h.maxLinkCount,
                          h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                          h.bvNodeCount,     h.offMeshConCount, h.offMeshBase};
    for (const int count : counts) {
        if (count < 0) {
            return "a negative count in the tile header";
        }
    }
    // A vertex count of 0 gets past this line, but CheckPolys then refuses the first polygon, as
    // no vertex index is below 0.
    if (h.polyCount < 1 || h.polyCount > MaxIndexed || h.vertCount > MaxIndexed || h.maxLinkCount < 1) {
        return "tile header counts out of range (" + std::to_string(h.polyCount) + " polygons, " +
               std::to_string(h.vertCount) + " vertices, " + std::to_string(h.maxLinkCount) + " links)";
    }
    // Ground polygons come first, with one detail mesh each, then one polygon per off-mesh link.
    // So 8 detail meshes and 2 links need a base of 8 and 10 polygons. CheckDetail relies on this
    // when it uses one index for both a detail mesh and its polygon.
    if (h.offMeshBase != h.detailMeshCount ||
        std::int64_t{h.offMeshBase} + h.offMeshConCount != h.polyCount) {
        return "tile header counts disagree (" + std::to_string(h.polyCount) + " polygons, " +
               std::to_string(h.detailMeshCount) + " detail meshes, " + std::to_string(h.offMeshConCount) +
               " off-mesh links from polygon " + std::to_string(h.offMeshBase) + ")";
    }
    // Counts within the data before any size is worked out from them, so no sum can overflow.
    if (h.detailVertCount > static_cast<std::int64_t>(size) ||
        h.detailTriCount > static_cast<std::int64_t>(size) ||
        h.bvNodeCount > static_cast<std::int64_t>(size) || h.maxLinkCount > static_cast<std::int64_t>(size)) {
        return "tile header counts larger than the data";
    }
    const Layout layout = LayoutOf(h);
    // Must be equal, not merely fit: bytes left over at the end mean that the counts do not
    // describe this data.
    if (layout.end != static_cast<std::int64_t>(size)) {
        return "tile header describes " + std::to_string(layout.end) + " bytes, the tile has " +
               std::to_string(size);
    }
    const float bounds[] = {h.bmin[0], h.bmin[1], h.bmin[2],      h.bmax[0],
                            h.bmax[1], h.bmax[2], h.bvQuantFactor};
    // Finite goes first, because comparisons with NaN are false and the inverted-bounds tests
    // alone would let a NaN bound through. A box that is flat on an axis is accepted.
    if (!Finite(bounds, std::size(bounds)) || h.bmin[0] > h.bmax[0] || h.bmin[1] > h.bmax[1] ||
        h.bmin[2] > h.bmax[2] || !(h.bvQuantFactor > 0)) {
        return "tile bounds are not finite or inverted";
    }
    return {};
}

std::string CheckPolys(const dtMeshHeader& h, const std::vector<dtPoly>& polys) {
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = polys[static_cast<std::size_t>(i)];
        const bool offMesh = i >= h.offMeshBase;
        const int type = offMesh ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND;
        // An off-mesh polygon has exactly 2 vertices, its two ends; a ground polygon has 3 up to
        // DT_VERTS_PER_POLYGON. That upper limit is also the length of `verts` and `neis`, so it
        // has to be checked before the loop below reads them.
        const int least = offMesh ? 2 : 3;
        if (poly.getType() != type || poly.vertCount < least ||
            poly.vertCount > (offMesh ? 2 : DT_VERTS_PER_POLYGON)) {
            return "polygon " + std::to_string(i) + " has " + std::to_string(poly.vertCount) +
                   " vertices or the wrong type";
        }
        for (int j = 0; j < poly.vertCount; ++j) {
            const unsigned short nei = poly.neis[j];
            // Neighbours are numbered from 1, with 0 for none, so a value equal to the polygon
            // count is still valid: among 5 polygons, 5 names the last and 6 is refused. With
            // DT_EXT_LINK set the value marks a border to another tile instead of a polygon.
            if (poly.verts[j] >= h.vertCount || ((nei & DT_EXT_LINK) == 0 && nei > h.polyCount)) {
                return "polygon " + std::to_string(i) + " names a vertex or neighbour outside the tile";
            }
        }
    }
    return {};
}

std::string CheckDetail(const dtMeshHeader& h, const std::vector<dtPoly>& polys,
                        const std::vector<dtPolyDetail>& meshes, const std::vector<std::uint8_t>& tris) {
    for (int i = 0; i < h.detailMeshCount; ++i) {
        const dtPolyDetail& mesh = meshes[static_cast<std::size_t>(i)];
        // Added in 64 bits: the bases are unsigned 32-bit, and 0xFFFFFFFF + 1 would wrap to 0 and
        // pass.
        if (std::int64_t{mesh.vertBase} + mesh.vertCount > h.detailVertCount ||
            std::int64_t{mesh.triBase} + mesh.triCount > h.detailTriCount) {
            return "detail mesh " + std::to_string(i) + " reaches outside the tile";
        }
        // Triangle indices count the polygon's own vertices first, then the extra detail ones. A
        // polygon of 4 with 2 extra vertices allows 0 to 5.
        const int corners = polys[static_cast<std::size_t>(i)].vertCount + mesh.vertCount;
        bool boundary = false;
        for (unsigned t = mesh.triBase; t < mesh.triBase + mesh.triCount; ++t) {
            for (int k = 0; k < 3; ++k) {
                if (tris[std::size_t{t} * 4 + static_cast<std::size_t>(k)] >= corners) {
                    return "detail triangle " + std::to_string(t) + " names a vertex outside its mesh";
                }
            }
            // The fourth byte holds two bits per edge, lowest first. A value of 4 shifted right by
            // 2 gives 1, so edge 1 is on the boundary.
            const std::uint8_t edges = tris[std::size_t{t} * 4 + 3];
            for (int edge = 0; edge < 3; ++edge) {
                boundary = boundary || ((edges >> (2 * edge)) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        // Detour's nearest-point search walks the boundary edges of the detail mesh and reads
        // through a null pointer when there is none.
        if (!boundary) {
            // A detail mesh without triangles ends here as well, since nothing has set `boundary`.
            return "detail mesh " + std::to_string(i) + " has no boundary edge";
        }
    }
    return {};
}

std::string CheckLinksAndTree(const dtMeshHeader& h, const std::vector<dtBVNode>& nodes,
                              const std::vector<dtOffMeshConnection>& links) {
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const int index = nodes[static_cast<std::size_t>(i)].i;
        // Zero or more is a leaf naming a ground polygon; a negative value says how many nodes to
        // skip when the box is missed. Node 6 of 10 may skip at most 4, which lands just past the
        // end and finishes the walk. Negating in 64 bits keeps the lowest int from overflowing.
        if (index >= h.detailMeshCount ||
            (index < 0 && -static_cast<std::int64_t>(index) > h.bvNodeCount - i)) {
            return "bounding-volume node " + std::to_string(i) + " points outside the tile";
        }
    }
    for (int i = 0; i < h.offMeshConCount; ++i) {
        const dtOffMeshConnection& link = links[static_cast<std::size_t>(i)];
        // Link i must belong to the i-th polygon from the base. The six floats of `pos` are its
        // two end points.
        if (link.poly != h.offMeshBase + i || !Finite(link.pos, 6) || !std::isfinite(link.rad) ||
            link.rad < 0) {
            return "off-mesh link " + std::to_string(i) + " is damaged";
        }
    }
    return {};
}

}  // namespace

// The order matters: CheckCounts proves that the sections lie inside the data before any is copied
// out, and CheckPolys bounds the vertex counts that CheckDetail then adds to. The first error
// found is returned.
std::string CheckNavTile(const std::vector<std::uint8_t>& data) {
    if (data.size() < sizeof(dtMeshHeader)) {
        return "the tile is shorter than its header (" + std::to_string(data.size()) + " bytes)";
    }
    dtMeshHeader header{};
    // Copied out because the byte vector promises no alignment for the struct.
    std::memcpy(&header, data.data(), sizeof header);
    if (std::string error = CheckCounts(header, data.size()); !error.empty()) {
        return error;
    }
    const Layout layout = LayoutOf(header);
    const auto verts = Section<float>(data, layout.verts, header.vertCount * 3);
    const auto detailVerts = Section<float>(data, layout.detailVerts, header.detailVertCount * 3);
    if (!Finite(verts.data(), verts.size()) || !Finite(detailVerts.data(), detailVerts.size())) {
        return "tile vertices are not finite";
    }
    const auto polys = Section<dtPoly>(data, layout.polys, header.polyCount);
    std::string error = CheckPolys(header, polys);
    if (error.empty()) {
        error = CheckDetail(header, polys,
                            Section<dtPolyDetail>(data, layout.detailMeshes, header.detailMeshCount),
                            Section<std::uint8_t>(data, layout.detailTris, header.detailTriCount * 4));
    }
    if (error.empty()) {
        error =
            CheckLinksAndTree(header, Section<dtBVNode>(data, layout.bvTree, header.bvNodeCount),
                              Section<dtOffMeshConnection>(data, layout.offMeshCons, header.offMeshConCount));
    }
    return error;
}

// Reads only the bounds in the header. Data too short for a header gives an empty string here, as
// CheckNavTile is what reports that.
std::string CheckNavTileBounds(const std::vector<std::uint8_t>& data, Vector3 low, Vector3 high,
                               float margin) {
    if (data.size() < sizeof(dtMeshHeader)) {
        return {};
    }
    dtMeshHeader header{};
    std::memcpy(&header, data.data(), sizeof header);
    const float sceneLow[] = {low.x, low.y, low.z};
    const float sceneHigh[] = {high.x, high.y, high.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Only sticking out counts; a tile smaller than the scene passes. With a scene low of -10
        // and a margin of 4.8, a tile low of -14.5 passes and -15 is refused.
        if (header.bmin[axis] < sceneLow[axis] - margin || header.bmax[axis] > sceneHigh[axis] + margin) {
            return "the tile's bounds lie outside the scene's walkable geometry (" +
                   std::string(1, "xyz"[axis]) + " from " + std::to_string(header.bmin[axis]) + " to " +
                   std::to_string(header.bmax[axis]) + ", the scene's from " +
                   std::to_string(sceneLow[axis]) + " to " + std::to_string(sceneHigh[axis]) + ")";
        }
    }
    return {};
}

}  // namespace engine
