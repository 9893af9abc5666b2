#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class Engine;
class GameObject;
class TypeRegistry;
struct ProjectSettings;

/// A prefab file loaded as a template object tree. Templates never run; `Instantiate` copies them.
class PrefabAsset : public Asset {
public:
    explicit PrefabAsset(std::unique_ptr<GameObject> root);
    ~PrefabAsset() override;
    const GameObject& Root() const { return *_root; }

private:
    std::unique_ptr<GameObject> _root;
};

/// Loads assets by path relative to the content folder and keeps them for reuse. Loaders are
/// chosen by file suffix (".asset.json" data assets and ".prefab.json" prefabs built in; modules
/// add theirs). Safe to use from the scene-loading worker and the main thread.
class AssetDatabase {
public:
    struct LoadResult {
        std::shared_ptr<Asset> asset;  ///< null on failure
        std::string error;             ///< why it failed, naming the file
    };
    /// Builds an asset from a file's bytes; throws ContentError when they are not valid.
    using Loader = std::function<std::shared_ptr<Asset>(AssetDatabase& assets, const std::string& path,
                                                        const std::string& bytes)>;

    explicit AssetDatabase(Engine& engine);
    AssetDatabase(std::string contentDir, const TypeRegistry& types, const ProjectSettings& project);

    /// Adds a loader for files ending in `suffix` (the longest matching suffix wins).
    void RegisterLoader(std::string suffix, Loader loader);
    /// The asset at `path`, loading it on first use (one instance per file, however the path is
    /// spelled). Never throws for bad content; a file that loads itself fails.
    LoadResult Load(const std::string& path);
    template <class T>
    std::shared_ptr<T> LoadAs(const std::string& path, std::string* error = nullptr) {
        LoadResult result = Load(path);
        auto typed = std::dynamic_pointer_cast<T>(result.asset);
        if (error != nullptr) {
            *error = result.asset && !typed ? path + ": not an asset of the expected type" : result.error;
        }
        return typed;
    }
    /// A data asset under "Resources/" by name: `LoadResource("Settings")` reads
    /// "Resources/Settings.asset.json".
    LoadResult LoadResource(const std::string& name);

    /// One spelling per file: "data/./a.json" and "data//a.json" are "data/a.json".
    static std::string NormalPath(std::string_view path);
    /// Whether `path` names a file inside the content folder.
    bool Exists(const std::string& path) const;
    /// Reads a content file; false (with `error`) when it is missing, unreadable or outside the
    /// content folder.
    bool ReadFile(const std::string& path, std::string& bytes, std::string& error) const;
    const std::string& ContentDir() const { return _contentDir; }
    const TypeRegistry& Types() const { return *_types; }
    const ProjectSettings& Project() const { return *_project; }
    /// Forgets every cached asset (holders keep theirs).
    void Clear();

private:
    bool ResolvePath(const std::string& path, std::string& full, std::string& error) const;
    const Loader* FindLoader(const std::string& path) const;
    void RegisterBuiltInLoaders();

    std::string _contentDir;
    const TypeRegistry* _types;
    const ProjectSettings* _project;
    mutable std::recursive_mutex _mutex;
    std::vector<std::pair<std::string, Loader>> _loaders;
    std::unordered_map<std::string, std::shared_ptr<Asset>> _cache;
    std::unordered_set<std::string> _loading;  // files being loaded, to refuse cycles
};

}  // namespace engine
