#pragma once

#include <exception>
#include <string>

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace engine::detail {

/// The engine's side of component lifecycles: activation walks, hook calls with exception
/// containment, destruction. Internal to the core.
class Lifecycle {
public:
    /// Recomputes active-in-hierarchy below `object` and runs Awake/OnEnable/OnDisable for the
    /// components whose state changed (only in awake scenes).
    static void RefreshActive(GameObject& object);
    /// Brings a component live if its object is active in a running scene.
    static void RefreshComponent(Component& component);
    /// OnDisable (if live) for the whole subtree, then OnDestroy (if awoken) for it; parents before
    /// children, components in order.
    static void RunDestroyHooks(GameObject& object);
    static void RunDestroyHooks(Component& component);
    static bool Runs(const GameObject& object);

    /// Calls `hook` on `component`; an escaping exception is logged with object and component.
    template <class F>
    static void Invoke(Component& component, const char* hookName, F&& hook) {
        try {
            hook();
        } catch (...) {
            LogException(component, hookName, std::current_exception());
        }
    }
    static void LogException(Component& component, const char* hookName, std::exception_ptr error);
    /// Same, for a component described earlier as `where` ("path/Type").
    static void LogException(const std::string& where, const char* hookName, std::exception_ptr error);

    /// Gets FixedUpdate/Update/LateUpdate: live, started and not being destroyed.
    static bool Dispatchable(const Component& c);
    static bool Started(const Component& c);
    static bool DestroyPending(const Component& c);
    static void MarkDestroyPending(Component& c);
    /// Which per-frame hooks the frame calls on `c` (bits of FrameHook).
    static std::uint8_t FrameHooks(const Component& c);
    static void RunStart(Component& c);
    /// Clears the started flags of the components of the inactive `object`'s tree.
    static void ResetStarts(GameObject& object);

private:
    static void Walk(GameObject& object, bool parentActive);
    static void GoLive(Component& c);
    static void GoDead(Component& c);
    /// Marks `c` as going away, runs its OnDisable and ends its routines.
    static void Quiet(Component& c);
    static void QuietTree(GameObject& object);
    static void DestroyTree(GameObject& object);
};

}  // namespace engine::detail
