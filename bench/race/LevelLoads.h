#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/race/LinkedContent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
class AsyncOperation;
class NavMeshSettings;
}  // namespace engine

namespace racebench {

/// The game booted as far as its level loader: a headless engine with the game installed, the
/// loader reading the real `levels.asset.json`, the preload scenes loaded and the first level
/// loaded by the loader and unloaded again, so that levels can be loaded behind the preload scene
/// one at a time, as the game does.
class LevelLoads {
public:
    /// Throws std::runtime_error naming the problem when booting fails.
    LevelLoads();
    ~LevelLoads();
    LevelLoads(const LevelLoads&) = delete;
    LevelLoads& operator=(const LevelLoads&) = delete;

    /// The level scene paths, in play order.
    const std::vector<std::string>& Levels() const { return _levels; }

    /// What one load took: wall seconds from the request to the end of the first frame after the
    /// operation was done, and the frames it spanned (that last frame included).
    struct Load {
        double seconds = 0;
        int frames = 0;
        /// Of `seconds`, the navigation mesh build (or baked file read) of the level.
        double navSeconds = 0;
        /// Whether the mesh came from the baked file.
        bool baked = false;
    };
    /// Loads `path` and runs one more frame; with `cold`, the asset cache is emptied first, so
    /// every prefab and asset the level uses is read from its file. Throws std::runtime_error
    /// when the load fails or logs an error.
    Load LoadLevel(const std::string& path, bool cold);
    /// Unloads `path` again (not part of any figure).
    void Unload(const std::string& path);
    /// Builds the navigation mesh of level `path` and writes it as the baked file beside the
    /// level's scene in the scratch content, so that later loads read it (as `navmesh-baker`
    /// does). Throws std::runtime_error when it fails.
    void Bake(const std::string& path);
    /// Hides the baked mesh shipped beside a level's scene from the scratch content, so that its
    /// loads build the mesh.
    void Unbake(const std::string& path);

private:
    engine::NavMeshSettings& NavigationOf(const std::string& path);
    void StepUntilDone(const std::string& what, const std::shared_ptr<engine::AsyncOperation>& operation);
    void RequireNoErrors(const std::string& what);

    LinkedContent _content;
    engine::LogCapture _log;
    std::unique_ptr<engine::Engine> _engine;
    std::vector<std::string> _levels;
};

}  // namespace racebench
