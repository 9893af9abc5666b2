#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

namespace detail {
class Lifecycle;
template <class T, class... Args>
std::unique_ptr<T> CreateComponent(Args&&... args);

/// The per-frame hooks as bits, so the frame calls each only on components that override it.
enum FrameHook : std::uint8_t { FixedUpdateHook = 1, UpdateHook = 2, LateUpdateHook = 4, AllFrameHooks = 7 };
}  // namespace detail

/// Behaviour attached to a game object and called by the engine at fixed moments of the frame.
/// Created by `GameObject::AddComponent` or by the type registry, owned by its object. Every hook
/// is empty by default; an exception that escapes a hook is logged and the frame goes on.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    /// The name of the object the component is on.
    const std::string& Name() const;
    /// The registered type name (e.g. "engine.Rigidbody"), or the C++ type name when unregistered.
    std::string TypeName() const;
    /// "object path/TypeName", for log lines.
    std::string Describe() const;

    bool Enabled() const { return _enabled; }
    /// Disabling runs `OnDisable` and stops the per-frame hooks, but not the routines.
    void SetEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy of a running scene.
    bool IsActiveAndEnabled() const { return _live; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    /// Runs `routine` at once up to its first wait; returns an empty handle (and logs an error)
    /// when the object is not active.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision& collision);
    virtual void OnTriggerEnter(Collider& other);
    virtual void OnAnimatorMove() {}
    virtual void OnApplicationPause(bool paused);
    virtual void OnApplicationFocus(bool focused);

private:
    friend class GameObject;
    friend class detail::Lifecycle;
    template <class T, class... Args>
    friend std::unique_ptr<T> detail::CreateComponent(Args&&... args);

    GameObject* _gameObject = nullptr;
    const std::string* _typeName = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _live = false;  // OnEnable ran and OnDisable has not
    bool _started = false;
    bool _destroyPending = false;
    bool _startQueued = false;
    /// The per-frame hooks the component's type overrides; all of them when its type is unknown.
    std::uint8_t _frameHooks = detail::AllFrameHooks;
};

namespace detail {
// A hook T cannot name from here (declared private) counts as overridden.
#define KNOCKABOUT_KEEPS_HOOK(Hook)                                           \
    template <class T>                                                        \
    constexpr bool Keeps##Hook() {                                            \
        if constexpr (requires { &T::Hook; }) {                               \
            return std::is_same_v<decltype(&T::Hook), void (Component::*)()>; \
        } else {                                                              \
            return false;                                                     \
        }                                                                     \
    }
KNOCKABOUT_KEEPS_HOOK(FixedUpdate)
KNOCKABOUT_KEEPS_HOOK(Update)
KNOCKABOUT_KEEPS_HOOK(LateUpdate)
#undef KNOCKABOUT_KEEPS_HOOK

/// The per-frame hooks component type T overrides.
template <class T>
constexpr std::uint8_t FrameHooksOf() {
    return static_cast<std::uint8_t>((KeepsFixedUpdate<T>() ? 0 : FixedUpdateHook) |
                                     (KeepsUpdate<T>() ? 0 : UpdateHook) |
                                     (KeepsLateUpdate<T>() ? 0 : LateUpdateHook));
}

/// A new T that the frame calls only for the per-frame hooks T overrides. Every component made
/// from its type (AddComponent, the type registry) is made here.
template <class T, class... Args>
std::unique_ptr<T> CreateComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    component->_frameHooks = FrameHooksOf<T>();
    return component;
}
}  // namespace detail

/// Schedules `object` for destruction at the end of the frame, or after `delaySeconds` of game
/// time: `OnDisable`, then `OnDestroy`, then removal. A destroyed object's `Ref`s read missing.
void Destroy(GameObject& object, float delaySeconds = 0);
void Destroy(Component& component, float delaySeconds = 0);
/// For pools: deactivates `object` (`OnDisable`) at the end of the frame, or after `delaySeconds`
/// of game time, in the pass and order in which `Destroy` would remove it; the object and its
/// storage stay for reuse. Of several pending deactivations of one object the earliest wins.
void Deactivate(GameObject& object, float delaySeconds = 0);
/// For pools: makes the components of the inactive `object` (and its children) start again as
/// new copies would: `Start` runs in the start pass after they next come alive.
void ResetStarts(GameObject& object);

/// Logs an exception that escaped `component`'s hook `hookName` ("exception in path/Type.Hook: what").
void LogHookException(Component& component, const char* hookName, std::exception_ptr error);

/// Calls `hook` (a call of `component`'s hook named `hookName`) the way the engine calls hooks: an
/// escaping exception is logged with object and component, and the caller goes on. For modules
/// that deliver hooks (contacts, triggers, animator moves, pause and focus).
template <class F>
void InvokeHook(Component& component, const char* hookName, F&& hook) {
    try {
        hook();
    } catch (...) {
        LogHookException(component, hookName, std::current_exception());
    }
}

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _gameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
