#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen during the current frame.
struct Touch {
    /// Small id, stable while the finger stays down; the lowest free id is given to a new finger.
    int fingerId = 0;
    /// Pixels, origin at the bottom left of the screen.
    Vector2 position;
    /// Movement since the previous frame, in pixels.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// Keys the game reads; the window maps device keys onto these. LeftShift stays last (KeyCount).
enum class Key { Space, Escape, Return, Left, Right, Up, Down, A, D, S, W, C, LeftShift };
inline constexpr int KeyCount = static_cast<int>(Key::LeftShift) + 1;

/// A game controller's left stick; values in [-1, 1], +x right and +y up.
enum class ControllerAxis { LeftX, LeftY };
/// Controller buttons the game reads, by position: South is the bottom face button.
enum class ControllerButton { South, Start };

namespace detail {
class ControllerReader;
}

/// The input state of one engine, rebuilt at the platform-events phase of each frame from the raw
/// device events queued since the previous frame. The window and the injection calls of tests and
/// the autoplay driver queue the same events, so both take one path. Desktop: the primary mouse
/// button acts as one more finger.
class InputSystem : public Service {
public:
    explicit InputSystem(Engine& engine);
    ~InputSystem() override;

    /// Device finger ids are any 64-bit value; the mouse uses `MouseFinger`.
    static constexpr std::int64_t MouseFinger = -1;

    /// Queues a finger press at `pixels` (origin bottom left); applied at the next frame's start.
    void QueueFingerDown(std::int64_t deviceFinger, Vector2 pixels);
    void QueueFingerMove(std::int64_t deviceFinger, Vector2 pixels);
    void QueueFingerUp(std::int64_t deviceFinger, Vector2 pixels);
    /// Button 0 is the primary button; pressing it also presses the mouse finger.
    void QueueMouseButton(int button, bool down, Vector2 pixels);
    void QueueMouseMove(Vector2 pixels);
    void QueueKey(Key key, bool down);
    /// Any connected controllers as one: the left stick's axes and the buttons' changes.
    void QueueControllerAxis(ControllerAxis axis, float value);
    void QueueControllerButton(ControllerButton button, bool down);
    /// Reads the connected game controllers into the queue (the desktop backend; a no-op where
    /// there is none). The window calls it with its own events; headless runs never open a pad.
    void PollControllers();

    /// Called at the start of each frame's input pass to move device events into the queue.
    void SetPump(std::function<void()> pump) { _pump = std::move(pump); }
    /// Applies the queued events: the frame's touches, buttons and keys.
    void BeginFrame();

    const std::vector<Touch>& Touches() const { return _touches; }
    /// Fingers that went down in this frame's events, those already lifted again included.
    int TouchesBegan() const { return _touchesBegan; }
    Vector2 MousePosition() const { return _mousePosition; }
    /// [Limit: button 0..2]
    bool MouseHeld(int button) const;
    bool MouseDown(int button) const;
    bool MouseUp(int button) const;
    bool KeyHeld(Key key) const;
    bool KeyDown(Key key) const;
    /// [Limit: -1..1]
    float ControllerAxisValue(ControllerAxis axis) const;
    bool ControllerButtonHeld(ControllerButton button) const;
    bool ControllerButtonDown(ControllerButton button) const;

    /// Whether the device has a touch screen; the window says so when it opens. Assumed until then,
    /// so a build that cannot tell shows touch hints.
    bool TouchScreenPresent() const { return _touchScreen; }
    void SetTouchScreenPresent(bool present) { _touchScreen = present; }

private:
    enum class Kind {
        FingerDown,
        FingerMove,
        FingerUp,
        MouseButton,
        MouseMove,
        KeyChange,
        PadAxis,
        PadButton
    };
    struct RawEvent {
        Kind kind;
        std::int64_t finger = 0;
        Vector2 position;
        int code = 0;
        bool down = false;
    };
    struct Finger {
        std::int64_t device;
        Touch touch;
    };

    void Apply(const RawEvent& event);
    void ApplyPadButton(int code, bool down);
    void PressFinger(std::int64_t device, Vector2 position);
    void MoveFinger(std::int64_t device, Vector2 position);
    void ReleaseFinger(std::int64_t device, Vector2 position);
    Finger* FindLive(std::int64_t device);
    int FreeFingerId() const;

    std::function<void()> _pump;
    std::vector<RawEvent> _queue;
    std::vector<Finger> _fingers;
    std::vector<Touch> _touches;
    int _touchesBegan = 0;
    Vector2 _mousePosition;
    std::uint32_t _mouseHeld = 0;
    std::uint32_t _mouseDown = 0;
    std::uint32_t _mouseUp = 0;
    std::uint32_t _keysHeld = 0;
    std::uint32_t _keysDown = 0;
    bool _touchScreen = true;
    float _padAxes[2] = {0, 0};
    std::uint32_t _padHeld = 0;
    std::uint32_t _padDown = 0;
    std::unique_ptr<detail::ControllerReader> _controllers;
};

/// Facade over the current engine's input, for game code.
class Input {
public:
    /// Fingers on the screen this frame, including those lifted in this frame.
    static int TouchCount();
    /// Fingers that went down in this frame, including a finger that lifted again in the same
    /// frame (whose phase already reads Ended). Taps go by this, not by changes of TouchCount,
    /// which a lift and a press in one frame cancel out.
    static int TouchesBegan();
    /// [Limit: 0..TouchCount()-1]; throws ArgumentOutOfRangeError otherwise.
    static Touch GetTouch(int index);
    /// Pixels, origin bottom left.
    static Vector2 MousePosition();
    static bool GetMouseButton(int button);
    /// Whether the button went down in this frame.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    /// Named buttons: "Jump" is the space key or a controller's bottom face button, "Pause" the
    /// Escape key or the controller's start button. Unknown names read false.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    /// Named axes in [-1, 1]: "Horizontal" (right arrow or D minus left arrow or A, plus the left
    /// stick's x) and "Vertical" (up arrow or W minus down arrow or S, plus the stick's y). Unknown
    /// names read 0.
    static float GetAxis(std::string_view name);
    static bool TouchScreenPresent();
};

/// Hooks the input pass into the frame. Call once per engine (InstallModules does).
void InstallInput(Engine& engine);

}  // namespace engine
