#pragma once

#include <memory>

namespace engine {
class CopyContext;
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace engine::detail {

/// Deep-copies an object tree with its components through their reflected fields; references
/// into the copied tree are remapped to the copies. The copy is detached. Throws
/// InvalidOperationError for a component whose type is not registered.
std::unique_ptr<GameObject> CloneTree(const GameObject& original, const TypeRegistry& types,
                                      CopyContext& copies);

}  // namespace engine::detail
