/*
 * Boots a headless engine on scratch content through a small boot scene, then loads, times and
 * unloads levels one at a time. The constructor leaves the preload scenes in place with no level
 * loaded, which is the state each timed load should start from. LoadLevel leaves its level loaded,
 * so the caller pairs it with Unload, while Bake does both itself. Bake and Unbake decide whether
 * later loads can find a baked navigation mesh, and both work on the scratch folder. Failures
 * surface as exceptions, including errors that were only logged.
 */
#include "bench/race/LevelLoads.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "engine/EngineModules.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/nav/NavMeshSettings.h"
#include "game/GameTypes.h"
#include "game/frame/LevelsContainer.h"

namespace racebench {

namespace {

constexpr const char* BootPath = "bench/boot.scene.json";
// A load takes effect a frame or two after it began (the worker reads, parses and builds; the
// main thread wakes the objects and builds the navigation mesh); more means something is stuck.
constexpr int MaxLoadFrames = 600;

}  // namespace

LevelLoads::LevelLoads() {
    engine::Log::SetConsole(false);
    // The game's boot scene without its network and SDK services: the level loader alone.
    _content.Write(BootPath, R"({"objects": [{"id": "levelLoader", "components": [
  {"type": "LevelLoader", "fields": {"_levelsContainer": {"asset": "levels.asset.json"}}}]}]})");
    _engine = std::make_unique<engine::Engine>(_content.Config());
    engine::InstallModules(*_engine);
    // Has to come before the first read: the boot scene names a LevelLoader component and the
    // level list is itself a game type.
    RegisterGameTypes(_engine->Types());
    std::string error;
    const auto list = _engine->Assets().LoadAs<LevelsContainer>("levels.asset.json", &error);
    if (!list) {
        throw std::runtime_error("cannot read the level list: " + error);
    }
    for (const auto& level : list->Levels()) {
        _levels.push_back(level->Path());
    }
    if (_levels.empty()) {
        throw std::runtime_error("the level list is empty");
    }
    StepUntilDone("the boot scene", _engine->Scenes().LoadSceneAsync(BootPath));
    // The loader now loads the preload scenes, then the stored level (the first one).
    for (int i = 0; i < MaxLoadFrames && _engine->Scenes().GetSceneByPath(_levels.front()) == nullptr; ++i) {
        _engine->Step();
    }
    if (_engine->Scenes().GetSceneByPath(_levels.front()) == nullptr) {
        throw std::runtime_error("the level loader did not load " + _levels.front());
    }
    _engine->Step();
    RequireNoErrors("booting");
    // Leaves only the preload scenes, so the first level can be measured like the others.
    Unload(_levels.front());
}

LevelLoads::~LevelLoads() {
    // The engine goes down while console logging is still off, so nothing it logs on the way
    // reaches the console.
    _engine.reset();
    engine::Log::SetConsole(true);
}

void LevelLoads::StepUntilDone(const std::string& what,
                               const std::shared_ptr<engine::AsyncOperation>& operation) {
    // An operation moves on only as frames run, so this steps the engine itself. One that is still
    // pending after MaxLoadFrames is reported like a failed one.
    for (int i = 0; i < MaxLoadFrames && !operation->IsDone(); ++i) {
        _engine->Step();
    }
    if (!operation->IsDone() || operation->Failed()) {
        throw std::runtime_error(
            what + " did not load: " + (operation->IsDone() ? operation->Error() : "still pending"));
    }
}

// Reads the whole capture, which no method here clears, so an error logged during an earlier
// unload can be reported under the next name checked.
void LevelLoads::RequireNoErrors(const std::string& what) {
    for (const engine::LogLine& line : _log.Lines()) {
        if (line.level == engine::LogLevel::Error) {
            throw std::runtime_error(what + " logged: " + line.text);
        }
    }
}

LevelLoads::Load LevelLoads::LoadLevel(const std::string& path, bool cold) {
    using Clock = std::chrono::steady_clock;
    // Emptied before the clock starts, so clearing the cache is not part of the load time.
    if (cold) {
        _engine->Assets().Clear();
    }
    Load load;
    const auto start = Clock::now();
    const auto operation = _engine->Scenes().LoadSceneAsync(path);
    for (; load.frames < MaxLoadFrames && !operation->IsDone(); ++load.frames) {
        _engine->Step();
    }
    // The frame after completion is counted and timed too: an operation that is done after 2 steps
    // gives 3 frames.
    _engine->Step();
    ++load.frames;
    // Taken before the checks below, so searching the log and the scene adds nothing to the
    // figure.
    load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!operation->IsDone() || operation->Failed()) {
        throw std::runtime_error(
            path + " did not load: " + (operation->IsDone() ? operation->Error() : "still pending"));
    }
    RequireNoErrors("loading " + path);
    const engine::NavMeshSettings& settings = NavigationOf(path);
    load.navSeconds = settings.BuildSeconds();
    load.baked = settings.FromBakedFile();
    return load;
}

engine::NavMeshSettings& LevelLoads::NavigationOf(const std::string& path) {
    const engine::Scene* scene = _engine->Scenes().GetSceneByPath(path);
    // A missing scene skips the loop and ends in the same exception as a scene without settings.
    // The first settings found under the roots win.
    for (std::size_t i = 0; scene != nullptr && i < scene->RootObjects().size(); ++i) {
        if (auto* settings = scene->RootObjects()[i]->GetComponentInChildren<engine::NavMeshSettings>()) {
            return *settings;
        }
    }
    throw std::runtime_error(path + " has no navigation settings");
}

void LevelLoads::Unbake(const std::string& path) {
    const std::string baked = engine::BakedNavMeshPath(path);
    // Must come first: while the folder is still a link, the path below leads into the real
    // content and the removal would delete the shipped file.
    _content.OwnFolder(std::filesystem::path(baked).parent_path().string());
    std::error_code ignored;
    // A level without a baked file is no error, as there is nothing to hide.
    std::filesystem::remove(_content.PathOf(baked), ignored);  // the link only
}

void LevelLoads::Bake(const std::string& path) {
    const std::string baked = engine::BakedNavMeshPath(path);
    _content.OwnFolder(std::filesystem::path(baked).parent_path().string());
    LoadLevel(path, false);
    const engine::NavMeshSettings& settings = NavigationOf(path);
    // The null test comes first because the write dereferences the mesh. The outcome is kept as
    // text so that the level is unloaded before a failure is thrown.
    const std::string error =
        settings.Mesh() == nullptr
            ? "no navigation mesh was built"
            : engine::WriteNavMeshFile(
                  _content.PathOf(baked).string(),
                  {settings.BuildSettings(), settings.Mesh()->Data(), settings.SourceFingerprint()});
    Unload(path);
    if (!error.empty()) {
        throw std::runtime_error("cannot bake " + path + ": " + error);
    }
}

void LevelLoads::Unload(const std::string& path) {
    StepUntilDone("unloading " + path, _engine->Scenes().UnloadSceneAsync(path));
    // Runs one frame past completion, so that work left for it does not fall into the next timed
    // load.
    _engine->Step();
}

}  // namespace racebench
