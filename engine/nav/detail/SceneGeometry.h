#pragma once

#include <memory>
#include <vector>

#include "engine/assets/LayerMask.h"
#include "engine/nav/NavGeometry.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace engine::detail {

/// The world-space surfaces of `scene`'s static solid colliders (enabled, active, not triggers,
/// with no body on their object or above it) on the `walkable` layers.
NavGeometry CollectStaticGeometry(const Scene& scene, LayerMask walkable);
/// The same for the object trees `roots` (a scene built but not loaded).
NavGeometry CollectStaticGeometry(const std::vector<std::unique_ptr<GameObject>>& roots, LayerMask walkable);

}  // namespace engine::detail
