#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

/// Copies `original` (a template or a live object) with its components and children into the
/// scene of `parent`, or into the active scene. The copy keeps the original's local pose (under
/// `parent` when given) and wakes before this returns. References inside the copied tree point
/// at the copies.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
/// As above, placed at a world position and rotation.
GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

/// As the first form, but the copy joins the scene switched off (its root inactive), so none of it
/// wakes until it is activated: a copy kept ready to be brought into play later.
GameObject& InstantiateInactive(const GameObject& original, Transform* parent = nullptr);

/// Copies the object of `component` and returns the copy's matching component.
template <class T>
T& Instantiate(const T& component, Transform* parent = nullptr) {
    const GameObject& original = component.GetGameObject();
    std::size_t index = 0;
    while (original.Components()[index].get() != &component) {
        ++index;
    }
    GameObject& copy = Instantiate(original, parent);
    return dynamic_cast<T&>(*copy.Components()[index]);
}

}  // namespace engine
