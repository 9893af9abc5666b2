/*
 * Loads and unloads scenes through a queue of operations that take effect in the order of the
 * requests. LoadSceneAsync queues an entry and posts its Build to the worker, which leaves
 * detached trees or an error in it; ProcessOperations later applies finished entries from the
 * front and turns the trees into a live Scene. The `built` flag hands the entry from the worker to
 * the applying side. The scene list and the active scene are changed on the applying side alone,
 * so they carry no lock.
 */
#include "engine/assets/SceneManager.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/SceneReference.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/detail/WorkerThread.h"

namespace engine {

// Shared by the queue and the posted job, so clearing the queue does not free an entry the worker
// is still filling. The roots and error may be read only after `built` has been seen true.
struct SceneManager::Pending {
    enum class Kind { Load, Unload } kind;
    std::string path;
    std::shared_ptr<AsyncOperation> operation = std::make_shared<AsyncOperation>();
    std::uint64_t requestedFrame = 0;
    // Written by the worker before `built` turns true.
    std::atomic<bool> built{false};
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
};

SceneManager::SceneManager(Engine& engine)
    : _engine(&engine), _worker(std::make_unique<detail::WorkerThread>()) {}

SceneManager::~SceneManager() {
    Shutdown();
}

// The scene gets an empty path, so it can be found by name but not by path. It becomes active only
// if no other scene is.
Scene& SceneManager::CreateScene(std::string name) {
    _scenes.push_back(std::make_unique<Scene>(*_engine, std::move(name), std::string(), _nextHandle++));
    Scene& scene = *_scenes.back();
    if (_active == nullptr) {
        _active = &scene;
    }
    _engine->InvalidateDispatch();
    return scene;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& path) {
    auto pending = std::make_shared<Pending>();
    pending->kind = Pending::Kind::Load;
    // Stored in normal form, which GetSceneByPath compares against.
    pending->path = AssetDatabase::NormalPath(path);
    pending->requestedFrame = _engine->GetTime().frameCount;
    _queue.push_back(pending);
    _worker->Post([this, pending] { Build(pending); });
    return pending->operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& path) {
    auto pending = std::make_shared<Pending>();
    pending->kind = Pending::Kind::Unload;
    pending->path = path;  // a path, or the name of a scene made in code
    pending->requestedFrame = _engine->GetTime().frameCount;
    _queue.push_back(pending);
    return pending->operation;
}

// Worker thread: read, parse and build detached objects. Touches only the asset database (which
// locks) and the objects it creates.
void SceneManager::Build(const std::shared_ptr<Pending>& pending) {
    AsyncOperation& operation = *pending->operation;
    // Nothing may leave this block: `built` has to turn true on failure too, or Apply would wait
    // for it forever.
    try {
        AssetDatabase& assets = _engine->Assets();
        std::string bytes;
        std::string error;
        operation.SetProgress(0.05f);
        if (!assets.ReadFile(pending->path, bytes, error)) {
            throw ContentError(error);
        }
        operation.SetProgress(0.1f);
        JsonDocument document;
        if (!document.Parse(bytes, pending->path, error)) {
            throw ContentError(error);
        }
        operation.SetProgress(0.3f);
        SceneBuilder builder(assets, pending->path);
        // Maps the builder's 0 to 1 onto 0.3 to 0.9, so half the objects read as 0.6.
        pending->roots =
            builder.BuildScene(document.Root(), [&](float f) { operation.SetProgress(0.3f + 0.6f * f); });
        operation.SetProgress(0.9f);
    } catch (const std::exception& e) {
        pending->roots.clear();
        pending->error = e.what();
    }
    // The release store pairs with the acquire in Apply, making the roots and error visible there.
    // The notify wakes an Apply that is already waiting.
    pending->built.store(true, std::memory_order_release);
    pending->built.notify_all();
}

// Stops at the first entry that is not ready, so an unload requested after a slow load waits
// behind it. The entry is popped after Apply, which works on a reference to it. Requests made by a
// SceneLoaded handler join the back of the same queue.
void SceneManager::ProcessOperations() {
    while (!_queue.empty()) {
        if (!Apply(*_queue.front())) {
            break;
        }
        _queue.pop_front();
    }
}

// Returns true when the entry is finished, failed ones included, and false to try again on a later
// call.
bool SceneManager::Apply(Pending& pending) {
    if (pending.kind == Pending::Kind::Unload) {
        // A path match wins over a name match.
        Scene* scene = GetSceneByPath(pending.path);
        if (scene == nullptr) {
            scene = GetSceneByName(pending.path);
        }
        if (scene == nullptr) {
            const std::string error = "cannot unload '" + pending.path + "': it is not loaded";
            Log::Warning(error);
            pending.operation->Complete(error);
            return true;
        }
        Unload(*scene);
        pending.operation->Complete();
        return true;
    }
    // Repeatable runs: a load takes effect at the end of the frame after the one that began it.
    if (!_engine->Config().wallClock) {
        // A load requested in frame 10 is put off in frame 10 and applied in frame 11, where the
        // wait below blocks until the worker is done. Disk speed thus cannot change the frame in
        // which a scene appears.
        if (_engine->GetTime().frameCount <= pending.requestedFrame) {
            return false;
        }
        pending.built.wait(false, std::memory_order_acquire);
    } else if (!pending.built.load(std::memory_order_acquire)) {
        return false;
    }
    if (!pending.error.empty()) {
        Log::Error("cannot load scene: " + pending.error);
        pending.operation->Complete(pending.error);
        return true;
    }
    // Created only after the error check, so a failed load leaves no scene behind.
    _scenes.push_back(std::make_unique<Scene>(*_engine, SceneReference::NameFromPath(pending.path),
                                              pending.path, _nextHandle++));
    Scene& scene = *_scenes.back();
    // Held false until all roots are in, so that Wake starts with the complete scene.
    scene._awake = false;
    for (auto& root : pending.roots) {
        scene.Adopt(std::move(root));
    }
    pending.roots.clear();
    if (_active == nullptr) {
        _active = &scene;
    }
    // Comes before Complete and SceneLoaded, so whoever reacts to either finds the scene awake.
    scene.Wake();
    pending.operation->Complete();
    // A throwing handler must not escape the frame, nor leave this load queued to apply again.
    try {
        SceneLoaded(scene);
    } catch (const std::exception& e) {
        Log::Error("exception in a SceneLoaded handler for scene '" + scene.Name() + "': " + e.what());
    } catch (...) {
        Log::Error("unknown exception in a SceneLoaded handler for scene '" + scene.Name() + "'");
    }
    return true;
}

void SceneManager::Unload(Scene& scene) {
    scene.DestroyAll();
    for (auto it = _scenes.begin(); it != _scenes.end(); ++it) {
        if (it->get() == &scene) {
            // Taking ownership first lets the entry leave the list before the scene is destroyed
            // at the end of this block. After that only the address of `scene` is used.
            std::unique_ptr<Scene> owned = std::move(*it);
            _scenes.erase(it);
            break;
        }
    }
    if (_active == &scene) {
        // The earliest remaining scene takes over, or none.
        _active = _scenes.empty() ? nullptr : _scenes.front().get();
    }
    _engine->InvalidateDispatch();
}

Scene* SceneManager::GetSceneByPath(std::string_view path) const {
    const std::string normal = AssetDatabase::NormalPath(path);
    for (const auto& scene : _scenes) {
        if (!scene->Path().empty() && scene->Path() == normal) {
            return scene.get();
        }
    }
    return nullptr;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& scene : _scenes) {
        if (scene->Name() == name) {
            return scene.get();
        }
    }
    return nullptr;
}

// Returns false and changes nothing for a scene outside the list, which includes the persistent
// one.
bool SceneManager::SetActiveScene(Scene& scene) {
    for (const auto& loaded : _scenes) {
        if (loaded.get() == &scene) {
            _active = &scene;
            return true;
        }
    }
    return false;
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    if (!_persistent) {
        _persistent = std::make_unique<Scene>(*_engine, "DontDestroyOnLoad", std::string(), 0);
    }
    // Moves the whole tree: passing a grandchild carries its topmost ancestor and everything below
    // along.
    GameObject* root = &object;
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    // Makes a repeated call for the same tree do nothing.
    if (root->GetScene() != _persistent.get()) {
        Scene::MoveObject(*root, nullptr, _persistent.get());
    }
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> scenes;
    LoadedScenes(scenes);
    return scenes;
}

// Puts the persistent scene first. Clearing `out` lets a caller reuse one vector across calls.
void SceneManager::LoadedScenes(std::vector<Scene*>& out) const {
    out.clear();
    if (_persistent) {
        out.push_back(_persistent.get());
    }
    for (const auto& scene : _scenes) {
        out.push_back(scene.get());
    }
}

// The worker stops first, so no Build is running while the scenes go. Every scene's objects are
// destroyed while all the scenes still exist, and only then are the scenes freed.
void SceneManager::Shutdown() {
    if (_worker) {
        _worker->Stop();
    }
    _queue.clear();
    for (Scene* scene : LoadedScenes()) {
        scene->DestroyAll();
    }
    _active = nullptr;
    _scenes.clear();
    _persistent.reset();
}

}  // namespace engine
