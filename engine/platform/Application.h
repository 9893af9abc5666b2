#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace engine {

/// The application's pause and focus state on one engine. Changes are queued and delivered in the
/// PlatformEvents phase of the next frame: `OnApplicationPause` / `OnApplicationFocus` on every
/// enabled component of active objects in the loaded scenes, in scene and object order.
class ApplicationService : public Service {
public:
    explicit ApplicationService(Engine& engine);

    void SetPaused(bool paused);
    void SetFocused(bool focused);
    bool IsPaused() const { return _paused; }
    bool IsFocused() const { return _focused; }
    bool HasPendingNotices() const { return !_queued.empty(); }
    /// Delivers the queued changes; the engine does this at the start of each frame.
    void Deliver();

private:
    struct Notice {
        bool focus;  ///< a focus change, else a pause change
        bool value;
    };

    Engine* _engine;
    std::vector<Notice> _queued;
    bool _paused = false;
    bool _focused = true;
};

/// Pause and focus of the application, on the current engine. The window calls these on minimise
/// and restore and when it loses or gains focus; a call that does not change the state is ignored.
class Application {
public:
    /// Paused: minimised or otherwise suspended. Delivered as OnApplicationPause next frame.
    static void SetPaused(bool paused);
    /// Delivered as OnApplicationFocus next frame.
    static void SetFocused(bool focused);
    /// The state as last set (delivered or not). A main loop that stops stepping while paused
    /// should first step until `HasPendingNotices()` is false, so that the pause is delivered.
    static bool IsPaused();
    static bool IsFocused();
    /// Changes set but not yet delivered (they go out in the next frame).
    static bool HasPendingNotices();
};

}  // namespace engine
