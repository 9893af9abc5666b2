/*
 * Tests when a navigation mesh is read from a baked file beside its scene and when it is built
 * anew. A test loads a small scene, writes its mesh to the baked path, changes one of the files
 * and loads again. The settings component then tells where its mesh came from, and the log tells
 * why a file was turned down. In each case a usable mesh must result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/assets/SceneManager.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace engine::testing {
namespace {

// A base listed before the engine fixture, so the folder and scene exist when the engine is
// configured and outlast its shutdown.
struct CourseFolder {
    TempDir dir;
    CourseFolder() {
        // The temporary stream closes at the end of the statement, so the scene is fully written
        // before anything loads it.
        std::ofstream(dir.File("course.scene.json")) << R"({"objects": [
  {"id": "floor", "position": [0, -0.5, 0], "scale": [10, 1, 10], "components": [{"type": "engine.BoxCollider"}]},
  {"id": "navigation", "components": [{"type": "engine.NavMeshSettings"}]}]})";
    }
    EngineConfig Config() const {
        EngineConfig config;
        config.contentDir = dir.Path().string();
        return config;
    }
};

/// A content folder with one course scene, loaded (and reloaded) through the scene manager.
class BakedNavMeshTests : protected CourseFolder, public EngineFixture {
protected:
    BakedNavMeshTests() : EngineFixture(Config()) {
        InstallPhysics(GetEngine());
        InstallNavigation(GetEngine());
    }
    // The returned reference belongs to the loaded scene, so the next Load, which unloads that
    // scene, makes it invalid.
    NavMeshSettings& Load() {
        if (GetEngine().Scenes().GetSceneByPath("course.scene.json") != nullptr) {
            GetEngine().Scenes().UnloadSceneAsync("course.scene.json");
            // Lets the unload finish before the same path is loaded again.
            StepFrames(2);
        }
        auto load = GetEngine().Scenes().LoadSceneAsync("course.scene.json");
        StepFrames(3);
        if (!load->IsDone() || load->Failed()) {
            // Throws because GoogleTest's ASSERT macros work only in functions that return void.
            throw std::runtime_error("the course did not load: " + load->Error());
        }
        return *GetEngine().Scenes().FindAll<NavMeshSettings>().front();
    }
    void Bake(const NavMeshSettings& settings) {
        // Stores the fingerprint of the course next to the settings and mesh data; an empty string
        // means the write succeeded.
        ASSERT_EQ(WriteNavMeshFile(BakedPath(), {settings.BuildSettings(), settings.Mesh()->Data(),
                                                 settings.SourceFingerprint()}),
                  "");
    }
    std::string BakedPath() const { return dir.File("course.navmesh.bin"); }
};

TEST_F(BakedNavMeshTests, ACurrentBakedFileIsLoadedInsteadOfBuilding) {
    NavMeshSettings& built = Load();
    ASSERT_NE(built.Mesh(), nullptr) << built.Error();
    EXPECT_FALSE(built.FromBakedFile());
    // Copied out now, since the second Load destroys the component that built refers to.
    const int polygons = built.Mesh()->PolygonCount();
    Bake(built);
    // Newer than the file, as a checkout may leave it: the course is the same, so the file holds.
    const auto baked = std::filesystem::last_write_time(BakedPath());
    std::filesystem::last_write_time(dir.File("course.scene.json"), baked + std::chrono::seconds(10));
    NavMeshSettings& loaded = Load();
    ASSERT_NE(loaded.Mesh(), nullptr);
    EXPECT_TRUE(loaded.FromBakedFile());
    EXPECT_EQ(loaded.Mesh()->PolygonCount(), polygons);
}

TEST_F(BakedNavMeshTests, AFileBakedFromAnotherCourseIsBuiltAfresh) {
    Bake(Load());
    const auto baked = std::filesystem::last_write_time(BakedPath());
    // The floor is 12 wide instead of 10, so the course no longer matches the baked one.
    std::ofstream(dir.File("course.scene.json")) << R"({"objects": [
  {"id": "floor", "position": [0, -0.5, 0], "scale": [12, 1, 10], "components": [{"type": "engine.BoxCollider"}]},
  {"id": "navigation", "components": [{"type": "engine.NavMeshSettings"}]}]})";
    // Makes the scene look older than the bake, so file times alone would not reveal the change.
    std::filesystem::last_write_time(dir.File("course.scene.json"), baked - std::chrono::seconds(10));
    NavMeshSettings& settings = Load();
    ASSERT_NE(settings.Mesh(), nullptr);
    EXPECT_FALSE(settings.FromBakedFile());
    EXPECT_TRUE(Logged().Contains("baked from another course", LogLevel::Warning));
}

TEST_F(BakedNavMeshTests, ADamagedBakedFileIsIgnoredWithAWarning) {
    Bake(Load());
    // Cuts the file to 40 bytes, so its contents are incomplete. The mesh is then built as if
    // there were no file.
    std::filesystem::resize_file(BakedPath(), 40);
    NavMeshSettings& settings = Load();
    ASSERT_NE(settings.Mesh(), nullptr);
    EXPECT_FALSE(settings.FromBakedFile());
    EXPECT_TRUE(Logged().Contains("ignoring the baked navigation mesh", LogLevel::Warning));
}

}  // namespace
}  // namespace engine::testing
