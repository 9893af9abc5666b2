/*
 * Loads files below the content folder into shared assets and caches them by normalised path. Load
 * picks a loader by file suffix, reads the bytes and runs the loader, which gets the database
 * itself and so can load further files. ContentErrors thrown on the way are caught in Load and
 * come back as text in the result. The built-in loaders cover data assets and prefabs;
 * RegisterLoader adds others.
 */
#include "engine/assets/AssetDatabase.h"

#include <filesystem>

#include "engine/assets/JsonDocument.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/Reflection.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FileRead.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace fs = std::filesystem;

PrefabAsset::PrefabAsset(std::unique_ptr<GameObject> root) : _root(std::move(root)) {}
// Defined where GameObject.h is included, because unique_ptr needs the complete type to delete the
// root.
PrefabAsset::~PrefabAsset() = default;

AssetDatabase::AssetDatabase(Engine& engine)
    : AssetDatabase(engine.Config().contentDir, engine.Types(), engine.Project()) {}

AssetDatabase::AssetDatabase(std::string contentDir, const TypeRegistry& types,
                             const ProjectSettings& project)
    : _contentDir(std::move(contentDir)), _types(&types), _project(&project) {
    RegisterBuiltInLoaders();
}

namespace {
bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first, since the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

JsonDocument ParseOrFail(const std::string& path, const std::string& bytes) {
    JsonDocument document;
    std::string error;
    if (!document.Parse(bytes, path, error)) {
        throw ContentError(error);
    }
    return document;
}

// {"type": "LevelsContainer", "fields": {...}}
std::shared_ptr<Asset> LoadDataAsset(AssetDatabase& assets, const std::string& path,
                                     const std::string& bytes) {
    const JsonDocument document = ParseOrFail(path, bytes);
    const JsonValue root = document.Root();
    ReadContext context(assets.Types(), &assets, assets.Project(), path);
    context.AllowReferences(false);
    if (!root.IsObject() || !root.Get("type").IsString()) {
        context.Fail("expected {\"type\": name, \"fields\": {...}}");
    }
    // Extra keys are refused, so a misspelt "fields" is reported instead of silently ignored.
    for (const std::string& key : root.Keys()) {
        if (key != "type" && key != "fields") {
            context.Fail("unknown key '" + key + "'");
        }
    }
    const std::string typeName = root.Get("type").AsString();
    const TypeInfo* type = assets.Types().Find(typeName);
    // A registered type of another kind gets the same error as an unknown name.
    if (type == nullptr || type->kind != TypeInfo::Kind::Asset) {
        context.Fail("unknown asset type '" + typeName + "'");
    }
    std::shared_ptr<Asset> asset = type->createAsset();
    context.SetComponent(typeName);
    const JsonValue fields = root.Get("fields");
    // "fields" may be left out; ReadFields then receives the missing value.
    if (!fields.IsMissing() && !fields.IsObject()) {
        context.Fail("'fields' must be an object");
    }
    type->ReadFields(*asset, fields, context);
    return asset;
}

std::shared_ptr<Asset> LoadPrefab(AssetDatabase& assets, const std::string& path, const std::string& bytes) {
    const JsonDocument document = ParseOrFail(path, bytes);
    SceneBuilder builder(assets, path);
    return std::make_shared<PrefabAsset>(builder.BuildPrefab(document.Root()));
}
}  // namespace

void AssetDatabase::RegisterBuiltInLoaders() {
    RegisterLoader(".asset.json", LoadDataAsset);
    RegisterLoader(".prefab.json", LoadPrefab);
}

void AssetDatabase::RegisterLoader(std::string suffix, Loader loader) {
    std::lock_guard lock(_mutex);
    _loaders.emplace_back(std::move(suffix), std::move(loader));
}

// The longest matching suffix wins: with ".json" and ".asset.json" registered, "a.asset.json"
// takes the second. The comparison is strict, so of two equal suffixes the one registered first
// stays, and an empty suffix never matches.
const AssetDatabase::Loader* AssetDatabase::FindLoader(const std::string& path) const {
    const Loader* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [suffix, loader] : _loaders) {
        if (EndsWith(path, suffix) && suffix.size() > bestLength) {
            best = &loader;
            bestLength = suffix.size();
        }
    }
    return best;
}

AssetDatabase::LoadResult AssetDatabase::Load(const std::string& path) {
    std::lock_guard lock(_mutex);
    // Different spellings share one entry: "data/x/../a.asset.json" is looked up as
    // "data/a.asset.json".
    const std::string key = NormalPath(path);
    if (const auto it = _cache.find(key); it != _cache.end()) {
        return {it->second, {}};
    }
    const Loader* loader = FindLoader(key);
    if (loader == nullptr) {
        return {nullptr, path + ": no loader for this kind of file"};
    }
    std::string bytes;
    std::string error;
    if (!ReadFile(path, bytes, error)) {
        return {nullptr, error};
    }
    // The lock is held for the whole load, so only this thread's nested loads can meet `key` here.
    if (!_loading.insert(key).second) {
        return {nullptr, path + " refers to itself (directly or through the files it loads)"};
    }
    LoadResult result;
    try {
        result.asset = (*loader)(*this, key, bytes);
        // A null asset counts as a failure, so it never enters the cache.
        if (!result.asset) {
            throw ContentError(path + ": its loader made nothing");
        }
        result.asset->SetPath(key);
        // Cached only once the loader has finished, so a nested load cannot pick up a half-built
        // asset. Failures are not cached, and the next call tries the file again.
        _cache[key] = result.asset;
    } catch (const std::exception& e) {
        result = {nullptr, e.what()};
    }
    // Reached after success and after a caught exception alike; a key left in the set would make
    // the next uncached load report a self-reference.
    _loading.erase(key);
    return result;
}

AssetDatabase::LoadResult AssetDatabase::LoadResource(const std::string& name) {
    // "Levels" becomes "Resources/Levels.asset.json".
    return Load("Resources/" + name + ".asset.json");
}

std::string AssetDatabase::NormalPath(std::string_view path) {
    // Works on the text alone, without touching the disk, and writes forward slashes on every
    // platform so that keys agree.
    return fs::path(path).lexically_normal().generic_string();
}

bool AssetDatabase::ResolvePath(const std::string& path, std::string& full, std::string& error) const {
    const fs::path relative(path);
    if (path.empty() || relative.is_absolute()) {
        error = "'" + path + "': content paths are relative to the content folder";
        return false;
    }
    // Normalising first brings any escape to the front: "a/../../b" becomes "../b" and is refused,
    // while "a/../b" becomes "b" and passes.
    const fs::path normal = relative.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") {
        error = "'" + path + "' leads outside the content folder";
        return false;
    }
    full = (fs::path(_contentDir) / normal).string();
    return true;
}

bool AssetDatabase::Exists(const std::string& path) const {
    std::string full;
    std::string error;
    std::error_code ec;
    // With the error code, a file system failure yields false instead of an exception; a directory
    // also yields false.
    return ResolvePath(path, full, error) && fs::is_regular_file(full, ec);
}

bool AssetDatabase::ReadFile(const std::string& path, std::string& bytes, std::string& error) const {
    std::string full;
    if (!ResolvePath(path, full, error)) {
        return false;
    }
    if (!ReadWholeFile(full, path, bytes, error)) {
        // Compares the exact text that ReadWholeFile reports, so the two wordings must stay in
        // step; other errors pass through unchanged.
        if (error == path + ": file not found") {
            error = path + ": file not found in the content folder";
        }
        return false;
    }
    return true;
}

void AssetDatabase::Clear() {
    std::lock_guard lock(_mutex);
    // Drops only the cache's own references. Assets held elsewhere live on, and loading the same
    // path again makes a second, separate object.
    _cache.clear();
}

}  // namespace engine
