/*
 * Pause and focus changes are stored at once but announced later. A setter updates its flag and
 * queues a notice, and Deliver, registered here for the PlatformEvents phase, drains the queue in
 * order and calls the matching hook on components. The static functions forward to the service of
 * the current engine.
 */
#include "engine/platform/Application.h"

#include <exception>

#include "engine/assets/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
void Notify(Component& component, bool focus, bool value) {
    const char* hook = focus ? "OnApplicationFocus" : "OnApplicationPause";
    InvokeHook(component, hook, [&] {
        if (focus) {
            component.OnApplicationFocus(value);
        } else {
            component.OnApplicationPause(value);
        }
    });
}
}  // namespace

ApplicationService::ApplicationService(Engine& engine) : _engine(&engine) {
    // The callback holds a bare pointer to this service, so it must not run after the service is
    // destroyed.
    engine.OnPhase(FramePhase::PlatformEvents, [this] { Deliver(); });
}

void ApplicationService::SetPaused(bool paused) {
    // Compares with the last set state, not the last delivered one: pausing and resuming within
    // one frame queues two notices, true then false, and both are delivered.
    if (paused != _paused) {
        _paused = paused;
        _queued.push_back({false, paused});
    }
}

void ApplicationService::SetFocused(bool focused) {
    if (focused != _focused) {
        _focused = focused;
        _queued.push_back({true, focused});
    }
}

void ApplicationService::Deliver() {
    // The queue is emptied before any hook runs, so a hook that calls SetPaused or SetFocused adds
    // to _queued for a later Deliver and does not disturb this loop.
    std::vector<Notice> notices = std::move(_queued);
    _queued.clear();
    for (const Notice& notice : notices) {
        // Weak references: a hook may destroy or deactivate components further down the list.
        std::vector<Ref<Component>> targets;
        // Gathered again for each notice, so that changes made by one notice's hooks count for the
        // next.
        for (Component* component : _engine->Scenes().FindAll<Component>()) {
            targets.emplace_back(component);
        }
        for (const Ref<Component>& target : targets) {
            if (Component* component = target.Get();
                component != nullptr && component->IsActiveAndEnabled()) {
                Notify(*component, notice.focus, notice.value);
            }
        }
    }
}

namespace {
ApplicationService& State() {
    return Engine::Current().GetService<ApplicationService>();
}
}  // namespace

void Application::SetPaused(bool paused) {
    State().SetPaused(paused);
}
void Application::SetFocused(bool focused) {
    State().SetFocused(focused);
}
bool Application::IsPaused() {
    return State().IsPaused();
}
bool Application::IsFocused() {
    return State().IsFocused();
}
bool Application::HasPendingNotices() {
    return State().HasPendingNotices();
}

}  // namespace engine
