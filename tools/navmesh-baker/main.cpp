// navmesh-baker: builds the navigation mesh of scenes and writes it beside each scene file, so the
// game loads it instead of building it while the scene loads.
//
//   navmesh-baker CONTENT_DIR SCENE_PATH...    (scene paths relative to CONTENT_DIR)
//
// Exit status: 0 when every scene was baked, 1 when one failed, 2 on a usage error.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/nav/NavMeshSettings.h"
#include "game/GameTypes.h"

namespace {

constexpr int MaxLoadFrames = 600;

/// Loads `scenePath`, builds its mesh from the colliders and writes the baked file; returns an
/// empty string or what went wrong.
std::string Bake(engine::Engine& engine, const std::string& contentDir, const std::string& scenePath) {
    auto load = engine.Scenes().LoadSceneAsync(scenePath);
    for (int i = 0; i < MaxLoadFrames && !load->IsDone(); ++i) {
        engine.Step();
    }
    if (!load->IsDone() || load->Failed()) {
        return "cannot load the scene: " + (load->IsDone() ? load->Error() : std::string("timed out"));
    }
    engine::Scene* scene = engine.Scenes().GetSceneByPath(scenePath);
    engine::NavMeshSettings* settings = nullptr;
    for (engine::NavMeshSettings* each : engine.Scenes().FindAll<engine::NavMeshSettings>(true)) {
        if (each->GetGameObject().GetScene() == scene) {
            settings = each;
        }
    }
    std::string error;
    if (settings == nullptr) {
        error = "the scene has no engine.NavMeshSettings";
    } else if (!settings->Rebuild()) {
        error = settings->Error();
    } else {
        const std::string out =
            (std::filesystem::path(contentDir) / engine::BakedNavMeshPath(scenePath)).string();
        error = engine::WriteNavMeshFile(
            out, {settings->BuildSettings(), settings->Mesh()->Data(), settings->SourceFingerprint()});
        if (error.empty()) {
            std::cout << out << ": " << settings->Mesh()->PolygonCount() << " polygons, "
                      << settings->Mesh()->Data().size() << " bytes, built in "
                      << static_cast<int>(settings->BuildSeconds() * 1000.0 + 0.5) << " ms\n";
        }
    }
    engine.Scenes().UnloadSceneAsync(scenePath);
    engine.StepFrames(2);
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: navmesh-baker CONTENT_DIR SCENE_PATH...\n";
        return 2;
    }
    const std::string contentDir = argv[1];
    if (!std::filesystem::is_directory(contentDir)) {
        std::cerr << "navmesh-baker: " << contentDir << " is not a folder\n";
        return 2;
    }
    engine::EngineConfig config;
    config.contentDir = contentDir;
    engine::Engine engine(config);
    engine::InstallModules(engine);
    RegisterGameTypes(engine.Types());
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::string error = Bake(engine, contentDir, argv[i]); !error.empty()) {
            std::cerr << "navmesh-baker: " << argv[i] << ": " << error << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
