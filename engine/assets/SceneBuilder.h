#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/JsonValue.h"
#include "engine/assets/Reflection.h"

namespace engine {

class AssetDatabase;
class GameObject;

/// Builds detached object trees from scene and prefab documents: objects, their components and
/// fields, prefab instances with overrides, then the references between them. Every problem
/// throws a ContentError naming file, object id, component and field. Runs on any thread: the
/// trees it builds are templates until a scene adopts them.
///
/// Scene: {"objects": [object, ...]}. Prefab: {"object": object}. An object:
///   {"id", "name", "active", "layer", "position", "rotation" (Euler degrees), "scale",
///    "components": [{"type", "enabled", "fields": {...}}], "children": [object, ...]}
/// or a prefab instance: {"prefab": path, "id", "name", "active", "layer", "position", "rotation",
///    "scale", "overrides": {"Type" or "child/path:Type": {fields}}, "children": [...]}.
/// An object's id defaults to its name; written ids are unique in the file. A reference path starts
/// with an object id of the file and goes on by child names.
class SceneBuilder {
public:
    SceneBuilder(AssetDatabase& assets, std::string file);

    std::vector<std::unique_ptr<GameObject>> BuildScene(const JsonValue& document,
                                                        const std::function<void(float)>& progress = {});
    std::unique_ptr<GameObject> BuildPrefab(const JsonValue& document);

private:
    std::unique_ptr<GameObject> BuildObject(const JsonValue& desc);
    std::unique_ptr<GameObject> BuildPrefabInstance(const JsonValue& desc);
    void ClaimId(const JsonValue& id);
    void ApplyObjectProperties(GameObject& object, const JsonValue& desc);
    void AddComponents(GameObject& object, const JsonValue& components);
    void ApplyOverrides(GameObject& instance, const JsonValue& overrides);
    void AddChildren(GameObject& object, const JsonValue& children);
    void ResolveReferences();
    void CheckRequiredFields(const GameObject& object);
    /// The id the file gave `object` (its name when it has none of its own).
    std::string IdOf(const GameObject& object) const;
    GameObject* FindByPath(const std::string& path, std::string& error) const;
    void Progressed();

    AssetDatabase* _assets;
    ReadContext _context;
    std::unordered_map<std::string, std::vector<GameObject*>> _ids;
    std::unordered_set<std::string> _explicitIds;
    std::function<void(float)> _progress;
    std::size_t _total = 0;
    std::size_t _built = 0;
};

}  // namespace engine
