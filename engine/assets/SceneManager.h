#pragma once

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

class Engine;
namespace detail {
class WorkerThread;
}

/// A scene load or unload in progress. Progress runs from 0 to 1; `IsDone` turns true on the main
/// thread when the operation took effect or failed (then `Error` says why).
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    /// [0, 1]; 1 once done.
    float Progress() const { return _progress.load(); }
    const std::string& Error() const { return _error; }
    bool Failed() const { return _done && !_error.empty(); }

    /// Progress only rises (float steps from several sources must not read as a step back).
    void SetProgress(float progress) { _progress.store(std::clamp(progress, _progress.load(), 1.0f)); }
    void Complete(std::string error = {}) {
        _error = std::move(error);
        _progress.store(1.0f);
        _done = true;
    }

private:
    std::atomic<float> _progress{0.0f};
    bool _done = false;
    std::string _error;
};

/// The loaded scenes of one engine. Loads are additive and asynchronous: reading, parsing and
/// building the objects run on a worker thread, waking them on the main thread at the end of a
/// frame. Operations take effect in the order they were begun.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// An empty scene made in code (tests, tools); it becomes active when none is.
    Scene& CreateScene(std::string name);
    /// Begins loading the scene file at `path` (relative to the content folder) additively.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& path);
    /// Begins unloading the loaded scene with that path (or, for scenes made in code, name).
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& path);

    /// The loaded scene from that file ("scenes/./a.scene.json" finds "scenes/a.scene.json").
    Scene* GetSceneByPath(std::string_view path) const;
    Scene* GetSceneByName(std::string_view name) const;
    /// The scene new objects go to; null when no scene is loaded.
    Scene* ActiveScene() const { return _active; }
    /// False when `scene` is not loaded.
    bool SetActiveScene(Scene& scene);
    /// Moves `object`'s root into the scene that survives every unload.
    void DontDestroyOnLoad(GameObject& object);
    /// Loaded scenes, the surviving one first, then in load order.
    std::vector<Scene*> LoadedScenes() const;
    /// The same into `out` (cleared first), whose storage is kept for the next call.
    void LoadedScenes(std::vector<Scene*>& out) const;

    /// Every T (class or interface) on objects of all loaded scenes, in scene and object order.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> found;
        for (Scene* scene : LoadedScenes()) {
            for (const auto& root : scene->RootObjects()) {
                for (T* each : root->GetComponentsInChildren<T>(includeInactive)) {
                    found.push_back(each);
                }
            }
        }
        return found;
    }

    /// Raised on the main thread when a loaded scene's objects are awake.
    Event<Scene&> SceneLoaded;

    /// Applies finished loads and pending unloads; the engine calls it at the end of each frame.
    void ProcessOperations();
    /// Unloads everything; the engine calls it when it shuts down.
    void Shutdown();

private:
    struct Pending;

    bool Apply(Pending& pending);
    void Unload(Scene& scene);
    void Build(const std::shared_ptr<Pending>& pending);

    Engine* _engine;
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _persistent;
    Scene* _active = nullptr;
    int _nextHandle = 1;
    std::deque<std::shared_ptr<Pending>> _queue;
    std::unique_ptr<detail::WorkerThread> _worker;
};

}  // namespace engine
