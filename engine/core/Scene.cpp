/*
 * Keeps the tree of owned game objects consistent while objects join, move and leave. An attached
 * object is held by one unique_ptr, in its parent's child list or in a scene's root list, and its
 * scene pointer has to match that place. Adopt and MoveObject therefore share one order: link the
 * parent, store the owner, set the scene on the whole subtree, invalidate dispatch, and refresh
 * the active state last, since that step can run hooks that must meet a finished tree.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/detail/Lifecycle.h"

namespace engine {

namespace {
// The list that owns `object`. `roots` matters only for an object without a parent, so a child
// inside a template, which has no scene, may pass null.
std::vector<std::unique_ptr<GameObject>>& Siblings(GameObject& object,
                                                   std::vector<std::unique_ptr<GameObject>>* roots) {
    if (object.Parent() != nullptr) {
        return const_cast<std::vector<std::unique_ptr<GameObject>>&>(object.Parent()->Children());
    }
    if (roots == nullptr) {
        throw InvalidOperationError("'" + object.Name() + "' is a detached root; its owner holds it");
    }
    return *roots;
}

// Gives list.size() when the object is absent. Callers use the result as an index unchecked, so
// the object must be in the list.
std::size_t IndexIn(const std::vector<std::unique_ptr<GameObject>>& list, const GameObject& object) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    return static_cast<std::size_t>(it - list.begin());
}
}  // namespace

Scene::Scene(Engine& engine, std::string name, std::string path, int handle)
    : _engine(&engine), _name(std::move(name)), _path(std::move(path)), _handle(handle) {}

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    return Adopt(GameObject::Create(std::move(name)), parent);
}

GameObject& Scene::Adopt(std::unique_ptr<GameObject> root, GameObject* parent) {
    if (!root) {
        throw ArgumentNullError("root");
    }
    // The forwarded call arrives with `this` equal to the parent's scene, so it goes no deeper
    // than one step.
    if (parent != nullptr && parent->_scene != this) {
        // A child belongs to its parent's scene (or to its template).
        return parent->_scene != nullptr ? parent->_scene->Adopt(std::move(root), parent)
                                         : parent->AddChild(std::move(root));
    }
    // Taken before the unique_ptr is moved away; the object itself stays at the same address.
    GameObject& adopted = *root;
    root->LinkParent(parent);
    if (parent != nullptr) {
        parent->_children.push_back(std::move(root));
    } else {
        _roots.push_back(std::move(root));
    }
    SetSceneRecursive(adopted, this);
    _engine->InvalidateDispatch(adopted);
    // In a scene that is not awake yet this only sets the active flags; Wake runs the hooks later.
    detail::Lifecycle::RefreshActive(adopted);
    return adopted;
}

GameObject* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    // For "A/B/C" the root name is "A" and FindChild gets "B/C". Without a slash the whole path is
    // the root name.
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : _roots) {
        if (root->Name() == rootName) {
            // The first root of that name decides: a later root with the same name is not
            // searched, even if this one lacks the child.
            return slash == std::string_view::npos ? root.get() : root->FindChild(path.substr(slash + 1));
        }
    }
    return nullptr;
}

// Hands ownership to the caller, so dropping the result deletes the object. The object's scene
// pointer still names the old scene; a caller that keeps the object must set it.
std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
    auto& list = Siblings(object, object._scene != nullptr ? &object._scene->_roots : nullptr);
    const std::size_t index = IndexIn(list, object);
    std::unique_ptr<GameObject> owned = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    owned->LinkParent(nullptr);
    return owned;
}

// With a `newParent`, `scene` must be that parent's scene, which is null inside a template; it is
// not checked here.
void Scene::MoveObject(GameObject& object, GameObject* newParent, Scene* scene) {
    if (newParent == nullptr && scene == nullptr) {
        throw InvalidOperationError("'" + object.Name() + "' cannot become a detached root");
    }
    Scene* oldScene = object._scene;
    if (oldScene != nullptr) {
        oldScene->_engine->InvalidateDispatch(object);  // the tree it leaves
    }
    std::unique_ptr<GameObject> owned = Detach(object);
    object.LinkParent(newParent);
    if (newParent != nullptr) {
        newParent->_children.push_back(std::move(owned));
    } else {
        scene->_roots.push_back(std::move(owned));
    }
    SetSceneRecursive(object, scene);
    if (scene != nullptr) {
        scene->_engine->InvalidateDispatch(object);  // the tree it joins
    }
    detail::Lifecycle::RefreshActive(object);
}

std::size_t Scene::SiblingIndex(const GameObject& object) {
    auto& self = const_cast<GameObject&>(object);
    return IndexIn(Siblings(self, object._scene != nullptr ? &object._scene->_roots : nullptr), object);
}

void Scene::SetSiblingIndex(GameObject& object, std::size_t index) {
    auto& list = Siblings(object, object._scene != nullptr ? &object._scene->_roots : nullptr);
    const std::size_t from = IndexIn(list, object);
    // The list holds at least `object`, so size() - 1 cannot wrap.
    index = std::min(index, list.size() - 1);
    auto owned = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    // `index` is the final position, counted after the removal: in A B C D, moving A to 2 leaves B
    // C D and then gives B C A D. An index of 9 was cut to 3, which is now the end of the list.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
    if (object._scene != nullptr) {
        object._scene->_engine->InvalidateDispatch(object);
    }
}

void Scene::DeleteObject(GameObject& object) {
    if (object._parent == nullptr && object._scene == nullptr) {
        return;  // a detached root belongs to whoever holds it
    }
    if (object._scene != nullptr) {
        object._scene->_engine->InvalidateDispatch(object);  // before it leaves its root's tree
    }
    // The object and its subtree are freed when `owned` goes out of scope.
    std::unique_ptr<GameObject> owned = Detach(object);
}

void Scene::DeleteComponent(Component& component) {
    GameObject& object = component.GetGameObject();
    // Frees the component, so `component` must not be used below; its object was fetched first for
    // that reason.
    std::erase_if(object._components, [&](const auto& c) { return c.get() == &component; });
    ++object._componentsVersion;
    if (object._scene != nullptr) {
        object._scene->_engine->InvalidateDispatch(object);
    }
}

void Scene::SetSceneRecursive(GameObject& object, Scene* scene) {
    object._scene = scene;
    for (const auto& child : object._children) {
        SetSceneRecursive(*child, scene);
    }
}

void Scene::Wake() {
    // none
    _awake = true;
    // A snapshot: an Awake may move a root away (DontDestroyOnLoad) or add new ones (which wake
    // as they are added).
    std::vector<Ref<GameObject>> roots(_roots.size());
    for (std::size_t i = 0; i < _roots.size(); ++i) {
        roots[i] = Ref<GameObject>(_roots[i].get());
    }
    for (const Ref<GameObject>& root : roots) {
        if (GameObject* object = root.Get()) {
            detail::Lifecycle::RefreshActive(*object);
        }
    }
}

void Scene::DestroyAll() {
    // The size is read afresh each turn, so a root appended by a hook is reached too.
    for (std::size_t i = 0; i < _roots.size(); ++i) {
        detail::Lifecycle::RunDestroyHooks(*_roots[i]);
    }
    // Hooks may have created objects; destroy those too without running more hooks.
    std::vector<std::unique_ptr<GameObject>> roots = std::move(_roots);
    // The scene's list is already empty while the objects' destructors run below.
    _roots.clear();
    _engine->InvalidateDispatch();
    roots.clear();
}

}  // namespace engine
