#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/nav/NavFixture.h"
#include "tests/support/TempDir.h"

namespace engine::testing {
namespace {

using NavMeshBuildTests = NavFixture;

TEST_F(NavMeshBuildTests, FloorOfBoxesBecomesOneWalkableSurface) {
    AddFloor({0, 0, 0}, 10, 10);
    AddFloor({0, 0, 10}, 10, 10);  // a second box joining the first
    NavMeshSettings& settings = BuildMesh();
    ASSERT_NE(settings.Mesh(), nullptr) << settings.Error();
    EXPECT_TRUE(settings.Error().empty());
    Vector3 hit;
    EXPECT_TRUE(settings.Mesh()->SamplePosition({0, 0.5f, 12}, {1, 1, 1}, hit));
    EXPECT_NEAR(hit.y, 0.0f, 0.15f);
    // Eroded by the agent radius at the outer edge.
    ASSERT_TRUE(settings.Mesh()->SamplePosition({6, 0, 0}, {2, 1, 2}, hit));
    EXPECT_NEAR(hit.x, 4.5f, 0.15f);
    EXPECT_FALSE(settings.Mesh()->FindPath({0, 0, -4}, {0, 0, 14}).empty());
}

TEST_F(NavMeshBuildTests, OnlyStaticSolidCollidersOnWalkableLayersCount) {
    AddFloor({0, 0, 0}, 6, 6);
    GameObject& other = AddFloor({20, 0, 0}, 6, 6);
    other.SetLayer(3);
    AddFloor({40, 0, 0}, 6, 6).AddComponent<Rigidbody>().SetKinematic(true);
    AddFloor({60, 0, 0}, 6, 6).GetComponent<BoxCollider>()->SetTrigger(true);
    NavMeshSettings& settings = BuildMesh();
    settings.SetWalkableLayers(LayerMask::Of(0));
    ASSERT_TRUE(settings.Rebuild()) << settings.Error();
    Vector3 hit;
    const Vector3 reach{1, 1, 1};
    EXPECT_TRUE(settings.Mesh()->SamplePosition({0, 0, 0}, reach, hit));
    EXPECT_FALSE(settings.Mesh()->SamplePosition({20, 0, 0}, reach, hit)) << "layer 3 is not walkable";
    EXPECT_FALSE(settings.Mesh()->SamplePosition({40, 0, 0}, reach, hit)) << "a body is not static";
    EXPECT_FALSE(settings.Mesh()->SamplePosition({60, 0, 0}, reach, hit)) << "a trigger is not solid";
}

TEST_F(NavMeshBuildTests, RotatedAndScaledBoxesAreBuiltInTheirWorldPose) {
    GameObject& ramp = AddBox("Ramp", {0, 1, 0}, {2, 0.2f, 10});
    ramp.GetTransform().SetLocalScale({2, 1, 1});        // 4 m wide
    ramp.GetTransform().SetEulerAngles({-11.3f, 0, 0});  // rises about 2 m towards +z
    NavMeshSettings& settings = BuildMesh();
    ASSERT_NE(settings.Mesh(), nullptr) << settings.Error();
    for (float z : {-4.0f, 4.0f}) {
        const Vector3 top = ramp.GetTransform().TransformPoint({0.5f, 0.1f, z});
        Vector3 hit;
        ASSERT_TRUE(settings.Mesh()->SamplePosition(top, {0.3f, 3, 0.3f}, hit)) << z;
        EXPECT_NEAR(hit.y, top.y, 0.2f) << z;
    }
    EXPECT_GT(std::fabs(ramp.GetTransform().TransformPoint({0, 0, 4}).y - 1), 0.7f) << "the ramp is tilted";
}

TEST_F(NavMeshBuildTests, SlopesAndStepsFollowTheSettings) {
    AddFloor({0, 0, 0}, 8, 8);
    AddBox("Step", {0, 0.15f, 6}, {8, 0.3f, 4});   // 0.3 m up: within the default climb of 0.4
    AddBox("Ledge", {0, 0.5f, 10}, {8, 1.0f, 4});  // 0.7 m above the step: too high
    NavMeshSettings& settings = BuildMesh();
    ASSERT_NE(settings.Mesh(), nullptr);
    const auto toStep = settings.Mesh()->FindPath({0, 0, 0}, {0, 0.3f, 6});
    ASSERT_FALSE(toStep.empty());
    EXPECT_NEAR(toStep.back().z, 6.0f, 0.3f);
    const auto toLedge = settings.Mesh()->FindPath({0, 0, 0}, {0, 1, 10.5f});
    ASSERT_FALSE(toLedge.empty());
    EXPECT_LT(toLedge.back().z, 8.5f) << "the path ends short of the ledge";
}

TEST_F(NavMeshBuildTests, FailedBuildsSayWhyAndKeepTheOldMesh) {
    NavMeshSettings& settings = BuildMesh();
    EXPECT_EQ(settings.Mesh(), nullptr);
    EXPECT_NE(settings.Error().find("no walkable geometry"), std::string::npos) << settings.Error();
    EXPECT_TRUE(Logged().ContainsAny("cannot build the navigation mesh"));

    AddFloor({0, 0, 0}, 6, 6);
    ASSERT_TRUE(settings.Rebuild());
    NavMesh* good = settings.Mesh();
    NavMeshBuildSettings bad = settings.BuildSettings();
    bad.cellSize = 0;
    settings.SetBuildSettings(bad);
    EXPECT_FALSE(settings.Rebuild());
    EXPECT_NE(settings.Error().find("cell size"), std::string::npos);
    EXPECT_EQ(settings.Mesh(), good);
}

TEST(NavMeshBuilderTests, RefusesAGridTooLargeForMemory) {
    NavGeometry far;
    far.AddBox({0, -0.5f, 0}, Quaternion::Identity(), {10, 1, 10});
    far.AddBox({5000, -0.5f, 5000}, Quaternion::Identity(), {10, 1, 10});
    const NavMeshBuildResult result = BuildNavMeshData(far, {}, {});
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find("raise the cell size"), std::string::npos) << result.error;
}

TEST(NavMeshBuildSettingsTests, ValidateNamesEveryBadValue) {
    struct Case {
        void (*spoil)(NavMeshBuildSettings&);
        const char* word;
    };
    const Case cases[] = {
        {[](NavMeshBuildSettings& s) { s.agentRadius = 0; }, "agent radius"},
        {[](NavMeshBuildSettings& s) { s.agentHeight = -1; }, "agent height"},
        {[](NavMeshBuildSettings& s) { s.maxClimb = -0.1f; }, "max climb"},
        {[](NavMeshBuildSettings& s) { s.maxSlope = 91; }, "max slope"},
        {[](NavMeshBuildSettings& s) { s.cellHeight = std::numeric_limits<float>::quiet_NaN(); },
         "cell height"},
    };
    EXPECT_EQ(NavMeshBuildSettings{}.Validate(), "");
    for (const Case& c : cases) {
        NavMeshBuildSettings s;
        c.spoil(s);
        EXPECT_NE(s.Validate().find(c.word), std::string::npos) << c.word;
    }
}

TEST(NavMeshFileTests, RoundTripsAndRejectsDamagedFiles) {
    TempDir dir;
    NavGeometry floor;
    floor.AddBox({0, -0.5f, 0}, Quaternion::Identity(), {6, 1, 6});
    NavMeshBuildResult built = BuildNavMeshData(floor, {}, {});
    ASSERT_TRUE(built.Ok()) << built.error;
    EXPECT_EQ(BakedNavMeshPath("scenes/demo/crowd.scene.json"), "scenes/demo/crowd.navmesh.bin");

    const std::string path = dir.File("a.navmesh.bin");
    NavMeshFileContents written{{}, built.data};
    written.settings.cellSize = 0.25f;
    written.source = NavSourceFingerprint(floor, {});
    ASSERT_EQ(WriteNavMeshFile(path, written), "");
    NavMeshFileContents read;
    ASSERT_EQ(ReadNavMeshFile(path, read), "");
    EXPECT_EQ(read.data, built.data);
    EXPECT_EQ(read.settings.cellSize, 0.25f);
    EXPECT_EQ(read.source, written.source);
    NavGeometry moved;
    moved.AddBox({0, -0.5f, 0.001f}, Quaternion::Identity(), {6, 1, 6});
    EXPECT_NE(NavSourceFingerprint(moved, {}), written.source);
    EXPECT_NE(NavSourceFingerprint(floor, {OffMeshLink{}}), written.source);

    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    EXPECT_NE(ReadNavMeshFile(path, read).find("truncated"), std::string::npos);
    std::ofstream(dir.File("b.navmesh.bin")) << "{\"not\": \"a mesh\"}";
    EXPECT_NE(ReadNavMeshFile(dir.File("b.navmesh.bin"), read).find("not a baked"), std::string::npos);
    EXPECT_NE(ReadNavMeshFile(dir.File("missing.bin"), read).find("not found"), std::string::npos);
    EXPECT_NE(ReadNavMeshFile(dir.Path().string(), read).find("is a folder"), std::string::npos);

    // Tile bytes flipped behind an intact header.
    ASSERT_EQ(WriteNavMeshFile(path, written), "");
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const auto middle = static_cast<std::streamoff>(std::filesystem::file_size(path) / 2);
        file.seekg(middle);
        const char byte = static_cast<char>(file.get());
        file.seekp(middle);
        file.put(static_cast<char>(~byte));
    }
    EXPECT_NE(ReadNavMeshFile(path, read).find("checksum mismatch"), std::string::npos);

    std::string error;
    std::vector<std::uint8_t> garbage(200, 7);
    EXPECT_EQ(NavMesh::Create(garbage, {}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine::testing
