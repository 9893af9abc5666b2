#pragma once

#include <optional>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace VectorExtensions {

/// A copy of `vector` with each given component replaced, e.g. With(d, {}, 0.0f) flattens onto the ground.
engine::Vector3 With(engine::Vector3 vector, std::optional<float> x = {}, std::optional<float> y = {},
                     std::optional<float> z = {});
/// A copy of `vector` with each given component replaced.
engine::Vector2 With(engine::Vector2 vector, std::optional<float> x = {}, std::optional<float> y = {});

/// The horizontal part (x, z) of a world-space vector.
engine::Vector2 ToXZ(engine::Vector3 vector);
/// The world-space vector (v.x, y, v.y) from a horizontal vector and a height.
engine::Vector3 FromXZ(engine::Vector2 v, float y);

}  // namespace VectorExtensions
