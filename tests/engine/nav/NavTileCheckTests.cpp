// Tiles whose counts, sizes or indices lie are refused before Detour reads them: each case spoils
// one thing Detour would trust in a tile built from a floor with an off-mesh link.

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshFile.h"
#include "tests/support/TempDir.h"

namespace engine::testing {
namespace {

using Tile = std::vector<std::uint8_t>;

NavGeometry Floor() {
    NavGeometry floor;
    floor.AddBox({0, -0.5f, 0}, Quaternion::Identity(), {10, 1, 10});
    return floor;
}

std::vector<OffMeshLink> Link() {
    OffMeshLink link;
    link.start = {-3, 0, 0};
    link.end = {3, 0, 0};
    link.radius = 0.5f;
    return {link};
}

/// Where Detour finds each section of `tile`, as byte offsets, read from Detour's own view of it.
struct Offsets {
    std::size_t polys = 0, detailMeshes = 0, detailTris = 0, bvTree = 0, offMeshCons = 0;
    dtMeshHeader header{};
    int leaf = -1;  // a bounding-volume node that names a polygon
};

Offsets OffsetsOf(Tile tile) {
    Offsets offsets;
    dtNavMesh* mesh = dtAllocNavMesh();
    EXPECT_TRUE(dtStatusSucceed(mesh->init(tile.data(), static_cast<int>(tile.size()), 0)));
    const dtMeshTile* view = static_cast<const dtNavMesh*>(mesh)->getTile(0);
    const auto at = [&](const void* p) {
        return static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - tile.data());
    };
    offsets.header = *view->header;
    offsets.polys = at(view->polys);
    offsets.detailMeshes = at(view->detailMeshes);
    offsets.detailTris = at(view->detailTris);
    offsets.bvTree = at(view->bvTree);
    offsets.offMeshCons = at(view->offMeshCons);
    for (int i = 0; i < view->header->bvNodeCount && offsets.leaf < 0; ++i) {
        offsets.leaf = view->bvTree[i].i >= 0 ? i : -1;
    }
    dtFreeNavMesh(mesh);
    return offsets;
}

template <class T>
void Put(Tile& tile, std::size_t offset, T value) {
    std::memcpy(tile.data() + offset, &value, sizeof value);
}

std::size_t HeaderField(const int dtMeshHeader::*field) {
    static const dtMeshHeader header{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(header.*field)) -
                                    reinterpret_cast<const char*>(&header));
}

TEST(NavTileCheck, TilesThatLieAboutTheirContentAreRefusedBeforeDetourReadsThem) {
    NavMeshBuildResult built = BuildNavMeshData(Floor(), Link(), {});
    ASSERT_TRUE(built.Ok()) << built.error;
    const Tile good = built.data;
    ASSERT_EQ(CheckNavTile(good), "");
    const Offsets o = OffsetsOf(good);
    ASSERT_EQ(o.header.offMeshConCount, 1);
    ASSERT_GE(o.leaf, 0);
    const auto header = [](const int dtMeshHeader::*field, int value) {
        return [=](Tile& t, const Offsets&) { Put(t, HeaderField(field), value); };
    };
    struct Case {
        const char* name;
        std::function<void(Tile&, const Offsets&)> spoil;
    };
    const Case cases[] = {
        {"a vertex count of 0x7fffff", header(&dtMeshHeader::vertCount, 0x7fffff)},
        {"no polygons", header(&dtMeshHeader::polyCount, 0)},
        {"no links", header(&dtMeshHeader::maxLinkCount, 0)},
        {"a negative count", header(&dtMeshHeader::bvNodeCount, -1)},
        {"an older tile format", header(&dtMeshHeader::version, DT_NAVMESH_VERSION - 1)},
        {"one detail triangle more than the data holds",
         header(&dtMeshHeader::detailTriCount, o.header.detailTriCount + 1)},
        {"off-mesh links from the first polygon", header(&dtMeshHeader::offMeshBase, 0)},
        {"a cut tile", [](Tile& t, const Offsets&) { t.resize(t.size() - 4); }},
        {"bounds that are not a number",
         [](Tile& t, const Offsets&) {
             Put(t, offsetof(dtMeshHeader, bmin), std::numeric_limits<float>::quiet_NaN());
         }},
        {"a polygon vertex past the last",
         [](Tile& t, const Offsets& s) {
             Put(t, s.polys + offsetof(dtPoly, verts), static_cast<unsigned short>(s.header.vertCount));
         }},
        {"a neighbour past the last polygon",
         [](Tile& t, const Offsets& s) {
             Put(t, s.polys + offsetof(dtPoly, neis), static_cast<unsigned short>(s.header.polyCount + 1));
         }},
        {"a detail mesh past the detail vertices",
         [](Tile& t, const Offsets& s) {
             Put(t, s.detailMeshes + offsetof(dtPolyDetail, vertBase),
                 static_cast<unsigned>(s.header.detailVertCount));
             Put(t, s.detailMeshes + offsetof(dtPolyDetail, vertCount), static_cast<unsigned char>(1));
         }},
        {"a detail triangle corner outside its mesh",
         [](Tile& t, const Offsets& s) { t[s.detailTris] = 200; }},
        {"detail meshes without a boundary edge (found by the fuzzer: a null read in Detour)",
         [](Tile& t, const Offsets& s) {
             for (int i = 0; i < s.header.detailTriCount; ++i) {
                 t[s.detailTris + static_cast<std::size_t>(i) * 4 + 3] = 0;
             }
         }},
        {"a bounding-volume leaf past the last polygon",
         [](Tile& t, const Offsets& s) {
             Put(t, s.bvTree + static_cast<std::size_t>(s.leaf) * sizeof(dtBVNode) + offsetof(dtBVNode, i),
                 s.header.polyCount);
         }},
        {"an off-mesh link on a ground polygon",
         [](Tile& t, const Offsets& s) {
             Put(t, s.offMeshCons + offsetof(dtOffMeshConnection, poly), static_cast<unsigned short>(0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tile tile = good;
        c.spoil(tile, o);
        const std::string problem = CheckNavTile(tile);
        EXPECT_NE(problem, "");
        std::string error;
        EXPECT_EQ(NavMesh::Create(tile, {}, error), nullptr);
        EXPECT_EQ(error, problem);
    }
}

// A file whose checksum matches its lying tile (a faulty or hand-made bake) passes the file reader
// and stops at the tile check; a tile from another course stops at the scene check.
TEST(NavTileCheck, ABakedFileIsCheckedAgainstItsTileAndItsScene) {
    NavMeshBuildResult built = BuildNavMeshData(Floor(), Link(), {});
    ASSERT_TRUE(built.Ok()) << built.error;
    NavMeshFileContents contents{{}, built.data, NavSourceFingerprint(Floor(), Link())};
    EXPECT_EQ(CheckBakedSource(contents, Floor(), Link()), "");

    NavGeometry elsewhere;
    elsewhere.AddBox({40, -0.5f, 0}, Quaternion::Identity(), {10, 1, 10});
    EXPECT_NE(CheckBakedSource(contents, elsewhere, Link()).find("another course"), std::string::npos);
    NavMeshFileContents spoofed = contents;
    spoofed.source = NavSourceFingerprint(elsewhere, {});  // a fingerprint copied onto it
    EXPECT_NE(CheckBakedSource(spoofed, elsewhere, {}).find("outside the scene"), std::string::npos);

    TempDir dir;
    const std::string path = dir.File("lying.navmesh.bin");
    Put(contents.data, HeaderField(&dtMeshHeader::vertCount), 0x7fffff);
    ASSERT_EQ(WriteNavMeshFile(path, contents), "");
    NavMeshFileContents read;
    ASSERT_EQ(ReadNavMeshFile(path, read), "") << "the checksum matches";
    std::string error;
    EXPECT_EQ(NavMesh::Create(read.data, read.settings, error), nullptr);
    EXPECT_NE(error.find("tile header"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::testing
