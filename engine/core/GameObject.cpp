/*
 * Builds and edits the object tree, in which parents own their children and components through
 * unique_ptr lists and children point back with raw links. SetActive, AddComponent and a detached
 * AddChild record their change first and then call detail::Lifecycle, which works from the updated
 * object.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/Lifecycle.h"

namespace engine {

GameObject::GameObject(std::string name) : _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

// The constructor is private, so std::make_unique could not reach it.
std::unique_ptr<GameObject> GameObject::Create(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

std::string GameObject::Path() const {
    return _parent != nullptr ? _parent->Path() + "/" + _name : _name;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    detail::Lifecycle::RefreshActive(*this);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw ArgumentOutOfRangeError("layer");
    }
    _layer = layer;
}

// Takes ownership and links the component before Lifecycle sees it. The version and the engine's
// dispatch data are updated first because RefreshComponent may run `Awake`, which can already look
// up components.
Component& GameObject::AddComponent(std::unique_ptr<Component> component, const std::string* typeName) {
    if (!component) {
        throw ArgumentNullError("component");
    }
    component->_gameObject = this;
    component->_typeName = typeName;
    Component& added = *component;
    _components.push_back(std::move(component));
    ++_componentsVersion;
    if (_scene != nullptr) {
        _scene->GetEngine().InvalidateDispatch(*this);
    }
    detail::Lifecycle::RefreshComponent(added);
    return added;
}

GameObject& GameObject::AddChild(std::unique_ptr<GameObject> child) {
    if (!child) {
        throw ArgumentNullError("child");
    }
    if (_scene != nullptr) {
        return _scene->Adopt(std::move(child), this);
    }
    // Points at the heap object, so it stays valid after the unique_ptr moves into the list.
    GameObject& added = *child;
    child->LinkParent(this);
    _children.push_back(std::move(child));
    detail::Lifecycle::RefreshActive(added);
    return added;
}

// Goes down one name per round: "a/b" finds child "a", then its child "b". The first child with a
// matching name wins and later namesakes are not tried. An empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current != nullptr) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : current->_children) {
            if (child->_name == name) {
                next = child.get();
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

}  // namespace engine
