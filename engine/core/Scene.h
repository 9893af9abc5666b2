#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Component;
class GameObject;

/// A set of root game objects loaded together. Owned by the engine's scene manager; valid until
/// the scene is unloaded. A scene's name is its file name without folders and without the
/// ".scene.json" suffix.
class Scene {
public:
    Scene(Engine& engine, std::string name, std::string path, int handle);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    /// The path it was loaded from (relative to the content folder); empty for scenes made in code.
    const std::string& Path() const { return _path; }
    int Handle() const { return _handle; }
    Engine& GetEngine() const { return *_engine; }
    /// Whether its objects run (false while a loader is still building it).
    bool IsAwake() const { return _awake; }

    /// Creates an empty object at the root, or under `parent` (in the parent's scene); it runs at once.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Takes a detached object tree as a new root (under `parent` when given, joining the parent's
    /// scene); its components wake (Awake, OnEnable) before this returns when the scene is awake.
    GameObject& Adopt(std::unique_ptr<GameObject> root, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& RootObjects() const { return _roots; }
    /// An object by '/'-separated names from a root, or null.
    GameObject* Find(std::string_view path) const;

    /// Moves `object` under `newParent` (null: a root of `scene`), keeping its local values.
    static void MoveObject(GameObject& object, GameObject* newParent, Scene* scene);
    static std::size_t SiblingIndex(const GameObject& object);
    static void SetSiblingIndex(GameObject& object, std::size_t index);

    /// Deletes an object (its hooks have run) from its parent or scene.
    static void DeleteObject(GameObject& object);
    /// Deletes a component (its hooks have run) from its object.
    static void DeleteComponent(Component& component);

    /// Runs Awake/OnEnable on every active object, in order; used once by loaders.
    void Wake();
    /// Runs OnDisable/OnDestroy on every object and deletes them (unload).
    void DestroyAll();

private:
    static std::unique_ptr<GameObject> Detach(GameObject& object);
    static void SetSceneRecursive(GameObject& object, Scene* scene);

    Engine* _engine;
    std::string _name;
    std::string _path;
    int _handle;
    bool _awake = true;
    std::vector<std::unique_ptr<GameObject>> _roots;

    friend class SceneManager;
};

}  // namespace engine
