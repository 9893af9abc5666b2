#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine::testing {

/// The object at `path` in `scene`; throws when there is none, so a test cannot go on without it.
inline GameObject& ObjectIn(const Scene& scene, const std::string& path) {
    GameObject* found = scene.Find(path);
    if (found == nullptr) {
        throw std::runtime_error("no object " + path);
    }
    return *found;
}

/// The first T on the object at `path` in `scene`; throws when there is none.
template <class T>
T& ComponentIn(const Scene& scene, const std::string& path) {
    T* component = ObjectIn(scene, path).GetComponent<T>();
    if (component == nullptr) {
        throw std::runtime_error(path + " carries no such component");
    }
    return *component;
}

}  // namespace engine::testing
