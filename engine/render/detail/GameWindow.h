#pragma once

#include <functional>
#include <string>

#include "engine/render/RenderService.h"

namespace engine {
class InputSystem;
}

namespace engine::detail {

/// The SDL window with its OpenGL 3.3 core context. Device events go to the input system (same
/// path as injected ones); window events to the callbacks.
class GameWindow {
public:
    struct Callbacks {
        std::function<void()> quit;
        std::function<void(bool)> paused;
        std::function<void(bool)> focused;
    };

    /// Null (with `error`) when SDL video, the window or the GL context cannot be made.
    static std::unique_ptr<GameWindow> Open(const WindowSettings& settings, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Drawable size in pixels.
    int Width() const;
    int Height() const;
    void Pump(InputSystem& input, const Callbacks& callbacks);
    void Present();
    /// The drawing buffer's share of the window's pixels where the window can scale it up (the
    /// browser's canvas); the desktop window always draws all of its pixels.
    void SetRenderScale(float scale);

    /// Whether a window can open here (see engine::DisplayAvailable).
    static bool DisplayAvailable();

private:
    GameWindow() = default;
    void* _window = nullptr;
    void* _context = nullptr;
};

}  // namespace engine::detail
