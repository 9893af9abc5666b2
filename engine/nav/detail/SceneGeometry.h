#pragma once

#include "engine/assets/LayerMask.h"
#include "engine/nav/NavGeometry.h"

namespace engine {
class Scene;
}

namespace engine::detail {

/// The world-space surfaces of `scene`'s static solid colliders (enabled, active, not triggers,
/// with no body on their object or above it) on the `walkable` layers.
NavGeometry CollectStaticGeometry(const Scene& scene, LayerMask walkable);

}  // namespace engine::detail
