/*
 * Turns changes of active, enabled and destroyed state into component hooks. Flags on each
 * component record how far it has come, and they are changed before the matching hook is called,
 * so a hook that re-enters this code does not trigger itself again. Going live queues Start on the
 * engine, and RunStart later delivers it if the component still qualifies. Destruction takes two
 * passes over a tree: one silences it, the other calls OnDestroy.
 */
#include "engine/core/detail/Lifecycle.h"

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"

namespace engine::detail {

namespace {
/// Snapshots of the children being walked, one range per level of the walk, in one list that
/// keeps its storage: activating a tree allocates nothing once it has been deep and wide enough.
thread_local std::vector<Ref<GameObject>> walkStack;
}  // namespace

// Objects without a scene, or in one still loading, get their active flags updated but no hooks.
bool Lifecycle::Runs(const GameObject& object) {
    return object._scene != nullptr && object._scene->IsAwake();
}

void Lifecycle::RefreshActive(GameObject& object) {
    Walk(object, object._parent == nullptr || object._parent->_activeInHierarchy);
}

void Lifecycle::Walk(GameObject& object, bool parentActive) {
    const bool wasActive = object._activeInHierarchy;
    object._activeInHierarchy = parentActive && object._activeSelf;
    if (Runs(object)) {
        auto& components = object._components;
        // By index with the size reread, because a hook may add components and reallocate the
        // list.
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component& c = *components[i];
            if (object._activeInHierarchy) {
                if (!c._awoken) {
                    c._awoken = true;
                    Invoke(c, "Awake", [&] { c.Awake(); });
                }
                // Checked again because Awake may have deactivated the object or disabled the
                // component.
                if (object._activeInHierarchy && c._enabled && !c._live) {
                    GoLive(c);
                }
            } else if (wasActive) {
                if (c._live) {
                    GoDead(c);
                }
                // Runs for components that are not live too: a disabled component may still have
                // routines, and they end when its object goes inactive.
                object._scene->GetEngine().Routines().StopAll(c);
            }
        }
    }
    // A snapshot: a hook may move a child elsewhere; children it adds were walked when added.
    // Read by index: deeper levels append to the same list.
    const std::size_t base = walkStack.size();
    // Each level owns the range from `base` to `end`. With two children the range is 0 to 2; if
    // the first has three of its own, they take 2 to 5 and are trimmed before the second is read.
    for (const auto& child : object._children) {
        walkStack.emplace_back(child.get());
    }
    const std::size_t end = walkStack.size();
    for (std::size_t i = base; i < end; ++i) {
        GameObject* c = walkStack[i].Get();
        // A child that was deleted or has moved to another parent is skipped.
        if (c != nullptr && c->_parent == &object) {
            // Passes the current flag, not the value computed at the top, since hooks may have
            // changed it.
            Walk(*c, object._activeInHierarchy);
        }
    }
    walkStack.resize(base);
}

void Lifecycle::RefreshComponent(Component& c) {
    GameObject& object = *c._gameObject;
    // On an inactive object the enabled flag has no effect yet; Walk applies it on activation.
    if (!Runs(object) || !object._activeInHierarchy) {
        return;
    }
    if (!c._awoken) {
        c._awoken = true;
        Invoke(c, "Awake", [&] { c.Awake(); });
    }
    if (c._enabled && !c._live && object._activeInHierarchy) {
        GoLive(c);
    } else if (!c._enabled && c._live) {
        // Disabling a component leaves its routines running here, unlike deactivating its object.
        GoDead(c);
    }
}

void Lifecycle::GoLive(Component& c) {
    c._live = true;
    Invoke(c, "OnEnable", [&] { c.OnEnable(); });
    // OnEnable may have disabled the component again, hence the second look at `_live`.
    // `_startQueued` keeps quick off-and-on toggling from queueing Start twice.
    if (!c._started && !c._startQueued && c._live) {
        c._startQueued = true;
        c._gameObject->_scene->GetEngine().QueueStart(c);
    }
}

void Lifecycle::GoDead(Component& c) {
    c._live = false;
    Invoke(c, "OnDisable", [&] { c.OnDisable(); });
}

void Lifecycle::RunDestroyHooks(Component& c) {
    Quiet(c);  // again for parts that came alive or started routines during the quiet pass
    if (c._awoken) {
        // Makes a repeated call skip OnDestroy; a component that never awoke gets none at all.
        c._awoken = false;
        Invoke(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
}

void Lifecycle::RunDestroyHooks(GameObject& object) {
    // The whole tree goes quiet before any of it is destroyed, so no OnDestroy meets a live sibling.
    QuietTree(object);
    DestroyTree(object);
}

void Lifecycle::Quiet(Component& c) {
    c._destroyPending = true;
    if (c._live) {
        GoDead(c);
    }
    // Stopped after OnDisable, so routines started by that hook end too. Without a current engine
    // this step is skipped.
    if (Engine* engine = Engine::CurrentOrNull()) {
        engine->Routines().StopAll(c);
    }
}

void Lifecycle::QuietTree(GameObject& object) {
    // Indexed loops here and in DestroyTree, since hooks may add components or children while they
    // run.
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Quiet(*object._components[i]);
    }
    for (std::size_t i = 0; i < object._children.size(); ++i) {
        QuietTree(*object._children[i]);
    }
}

void Lifecycle::DestroyTree(GameObject& object) {
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        RunDestroyHooks(*object._components[i]);
    }
    for (std::size_t i = 0; i < object._children.size(); ++i) {
        DestroyTree(*object._children[i]);
    }
}

void Lifecycle::LogException(Component& component, const char* hookName, std::exception_ptr error) {
    LogException(component.Describe(), hookName, std::move(error));
}

void Lifecycle::LogException(const std::string& where, const char* hookName, std::exception_ptr error) {
    std::string what = "unknown exception";
    try {
        // Rethrowing is the way to get at the message, so `error` must hold an exception. Types
        // not derived from std::exception keep the default text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("exception in " + where + "." + hookName + ": " + what);
}

bool Lifecycle::Dispatchable(const Component& c) {
    // `_started` is set just before Start is called, so a component is not dispatchable while its
    // Start is still queued.
    return c._live && c._started && !c._destroyPending;
}
bool Lifecycle::Started(const Component& c) {
    return c._started;
}
bool Lifecycle::DestroyPending(const Component& c) {
    return c._destroyPending;
}

void Lifecycle::MarkDestroyPending(Component& c) {
    // Only sets the flag: dispatch and a queued Start skip the component from now on, while
    // OnDisable and OnDestroy wait for the destroy hooks.
    c._destroyPending = true;
}

std::uint8_t Lifecycle::FrameHooks(const Component& c) {
    return c._frameHooks;
}

void Lifecycle::RunStart(Component& c) {
    // Cleared even if Start is not run, so a component that went dead while queued is queued again
    // when it next goes live.
    c._startQueued = false;
    if (c._live && !c._started && !c._destroyPending) {
        c._started = true;
        Invoke(c, "Start", [&] { c.Start(); });
    }
}

void Lifecycle::ResetStarts(GameObject& object) {
    // Start is queued only on going live, so clearing the flag takes effect at the next
    // activation.
    if (object._activeInHierarchy) {
        throw InvalidOperationError("ResetStarts needs an inactive object: " + object.Name());
    }
    for (const auto& c : object._components) {
        c->_started = false;
    }
    for (const auto& child : object._children) {
        ResetStarts(*child);
    }
}

}  // namespace engine::detail
