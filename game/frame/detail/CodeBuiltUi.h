#pragma once

#include <string>

#include "engine/math/Vector2.h"

namespace engine {
class GameObject;
class RectTransform;
class Scene;
class Text;
}  // namespace engine

/// Pieces of screens built in code (they show even when no content file loads).
namespace detail {

/// Gives `object` a rect with these anchors, position and size.
engine::RectTransform& PlaceRect(engine::GameObject& object, engine::Vector2 anchorMin,
                                 engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size);

/// A centre-anchored text child of `parent` that lets touches through.
engine::Text& AddLabel(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       engine::Vector2 position, engine::Vector2 size, int fontSize);

}  // namespace detail
