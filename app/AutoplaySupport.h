#pragma once

#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Vector2.h"
#include "engine/render/DrawList2D.h"

/// Scene queries the autoplay driver shares between its race and shop parts.
namespace autoplay {

/// Live (active and enabled) components of type T: those in `preferred` first, then the other
/// loaded scenes', in scene and object order.
template <class T>
std::vector<T*> Live(engine::Engine& engine, const engine::Scene* preferred) {
    std::vector<T*> first;
    std::vector<T*> rest;
    for (T* each : engine.Scenes().FindAll<T>()) {
        if (!each->IsActiveAndEnabled()) {
            continue;
        }
        (each->GetGameObject().GetScene() == preferred ? first : rest).push_back(each);
    }
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

template <class T>
T* FirstLive(engine::Engine& engine, const engine::Scene* preferred) {
    const std::vector<T*> found = Live<T>(engine, preferred);
    return found.empty() ? nullptr : found.front();
}

inline engine::Vector2 Centre(const engine::PixelRect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

}  // namespace autoplay
