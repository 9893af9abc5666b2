#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;

namespace detail {
class Lifecycle;
template <class T, class... Args>
std::unique_ptr<T> CreateComponent(Args&&... args);  // Component.h
/// The registered type name of T, set by the type registry; null while T is unregistered.
template <class T>
inline const std::string* registeredTypeName = nullptr;
}  // namespace detail

/// A node of a scene: name, own active flag, layer, one transform, an ordered list of components
/// and child objects. Objects outside any scene (templates) hold components but never run.
class GameObject final : public Object {
public:
    /// Makes a detached object (a template until a scene adopts it).
    static std::unique_ptr<GameObject> Create(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    /// Names from the root, joined with '/'.
    std::string Path() const;

    bool ActiveSelf() const { return _activeSelf; }
    /// Active itself and all its parents.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Activation runs `Awake` (first time) and `OnEnable`; deactivation runs `OnDisable` and ends
    /// the routines of the components below.
    void SetActive(bool active);

    /// [Limit: 0..31]
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    /// The scene holding the object; null for templates.
    Scene* GetScene() const { return _scene; }

    /// Adds a component at the end of the list; on an active object of a running scene its
    /// `Awake` and `OnEnable` run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = detail::CreateComponent<T>(std::forward<Args>(args)...);
        T& ref = *component;
        AddComponent(std::move(component), detail::registeredTypeName<T>);
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component, const std::string* typeName = nullptr);

    /// First component of type T (a class or an interface), or null.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// First T on this object or below (depth first); inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    /// Calls `f(T&)` for each T on this object or below, in the order of GetComponentsInChildren,
    /// without collecting them; `f` must not add or remove components or objects.
    template <class T, class F>
    void ForEachComponentInChildren(F&& f, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    /// Changes whenever a component is added to or removed from this object, so that a lookup
    /// over Components() can be kept until then.
    std::uint64_t ComponentsVersion() const { return _componentsVersion; }

    /// Appends a detached object tree as the last child; it joins this object's scene.
    GameObject& AddChild(std::unique_ptr<GameObject> child);
    GameObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    /// A descendant by a '/'-separated path of child names, or null.
    GameObject* FindChild(std::string_view path) const;

private:
    explicit GameObject(std::string name);
    /// Sets the parent link of the object and of its transform.
    void LinkParent(GameObject* parent) {
        _parent = parent;
        _transform.LinkParent(parent != nullptr ? &parent->_transform : nullptr);
    }
    friend class Transform;
    friend class Scene;
    friend class detail::Lifecycle;

    std::string _name;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    int _layer = 0;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::uint64_t _componentsVersion = 0;
    Transform _transform;
};

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : _components) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : _components) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            found.push_back(typed);
        }
    }
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) {
        return nullptr;
    }
    if (T* own = GetComponent<T>()) {
        return own;
    }
    for (const auto& child : _children) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !_activeInHierarchy) {
        return found;
    }
    for (T* own : GetComponents<T>()) {
        found.push_back(own);
    }
    for (const auto& child : _children) {
        for (T* below : child->GetComponentsInChildren<T>(includeInactive)) {
            found.push_back(below);
        }
    }
    return found;
}

template <class T, class F>
void GameObject::ForEachComponentInChildren(F&& f, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) {
        return;
    }
    for (const auto& c : _components) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            f(*typed);
        }
    }
    for (const auto& child : _children) {
        child->ForEachComponentInChildren<T>(f, includeInactive);
    }
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->_parent) {
        if (T* found = o->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace engine
