/*
 * Turns queued device events into one stable snapshot of input per frame and answers the game's
 * queries from it. The Queue calls only append to `_queue`; BeginFrame replays them in arrival
 * order through Apply, which updates held bits, one-frame edge bits, stick axes and fingers. The
 * static Input calls read that snapshot from the current engine's InputSystem, so their answers
 * change when BeginFrame runs, not when an event is queued. InstallInput ties BeginFrame to the
 * platform-events phase.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/input/detail/ControllerReader.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {
// An index outside 0..31 gives an empty mask, so setting it changes nothing and testing it reads
// false; shifting by such an amount would be undefined.
std::uint32_t Bit(int index) {
    return index >= 0 && index < 32 ? (1u << index) : 0u;
}
std::uint32_t KeyBit(Key key) {
    return Bit(static_cast<int>(key));
}
InputSystem& Current() {
    return Engine::Current().GetService<InputSystem>();
}
}  // namespace

InputSystem::InputSystem(Engine&) {}
InputSystem::~InputSystem() = default;

void InputSystem::QueueFingerDown(std::int64_t deviceFinger, Vector2 pixels) {
    _queue.push_back({Kind::FingerDown, deviceFinger, pixels});
}
void InputSystem::QueueFingerMove(std::int64_t deviceFinger, Vector2 pixels) {
    _queue.push_back({Kind::FingerMove, deviceFinger, pixels});
}
void InputSystem::QueueFingerUp(std::int64_t deviceFinger, Vector2 pixels) {
    _queue.push_back({Kind::FingerUp, deviceFinger, pixels});
}
void InputSystem::QueueMouseButton(int button, bool down, Vector2 pixels) {
    _queue.push_back({Kind::MouseButton, MouseFinger, pixels, button, down});
}
void InputSystem::QueueMouseMove(Vector2 pixels) {
    _queue.push_back({Kind::MouseMove, MouseFinger, pixels});
}
void InputSystem::QueueKey(Key key, bool down) {
    _queue.push_back({Kind::KeyChange, 0, {}, static_cast<int>(key), down});
}

void InputSystem::QueueControllerAxis(ControllerAxis axis, float value) {
    // The axis value travels in `position.x`, where Apply picks it up, and the axis number in
    // `code`.
    _queue.push_back({Kind::PadAxis, 0, {Mathf::Clamp(value, -1.0f, 1.0f), 0}, static_cast<int>(axis)});
}
void InputSystem::QueueControllerButton(ControllerButton button, bool down) {
    _queue.push_back({Kind::PadButton, 0, {}, static_cast<int>(button), down});
}
void InputSystem::PollControllers() {
    // The reader is created on the first poll, so an engine that never polls never constructs one.
    if (!_controllers) {
        _controllers = std::make_unique<detail::ControllerReader>();
    }
    _controllers->Poll(*this);
}

void InputSystem::BeginFrame() {
    if (_pump) {
        // Runs before the queue is taken, so whatever the pump queues still counts for this frame.
        _pump();
    }
    // Fingers lifted last frame are gone; the others stand still until an event moves them.
    std::erase_if(_fingers, [](const Finger& f) {
        return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
    });
    for (Finger& finger : _fingers) {
        // MoveFinger promotes only Stationary to Moved, so last frame's Began or Moved has to be
        // reset here before events are applied.
        finger.touch.phase = TouchPhase::Stationary;
        finger.touch.deltaPosition = Vector2::Zero();
    }
    // Only the one-frame edges are cleared. The held masks, axes and mouse position carry over,
    // since devices report changes rather than repeating their state.
    _touchesBegan = 0;
    _mouseDown = 0;
    _mouseUp = 0;
    _keysDown = 0;
    _padDown = 0;
    std::vector<RawEvent> events = std::move(_queue);
    // A moved-from vector has an unspecified content; clearing it guarantees an empty queue for
    // the next frame.
    _queue.clear();
    for (const RawEvent& event : events) {
        Apply(event);
    }
    _touches.clear();
    for (const Finger& finger : _fingers) {
        _touches.push_back(finger.touch);
    }
}

void InputSystem::Apply(const RawEvent& event) {
    switch (event.kind) {
        case Kind::FingerDown:
            PressFinger(event.finger, event.position);
            break;
        case Kind::FingerMove:
            MoveFinger(event.finger, event.position);
            break;
        case Kind::FingerUp:
            ReleaseFinger(event.finger, event.position);
            break;
        case Kind::MouseMove:
            _mousePosition = event.position;
            // Without a held primary button there is no live mouse finger, and this changes
            // nothing but the position above.
            MoveFinger(MouseFinger, event.position);
            break;
        case Kind::MouseButton:
            _mousePosition = event.position;
            // Edges are recorded only when the held state really changes. A press and release
            // within one frame leave both the down and up bits set and the held bit clear, so a
            // quick click is not lost.
            if (event.down && !(_mouseHeld & Bit(event.code))) {
                _mouseHeld |= Bit(event.code);
                _mouseDown |= Bit(event.code);
                if (event.code == 0) {
                    PressFinger(MouseFinger, event.position);
                }
            } else if (!event.down && (_mouseHeld & Bit(event.code))) {
                _mouseHeld &= ~Bit(event.code);
                _mouseUp |= Bit(event.code);
                if (event.code == 0) {
                    ReleaseFinger(MouseFinger, event.position);
                }
            }
            break;
        case Kind::KeyChange:
            // Repeated down events for a key already held do not raise a second down edge.
            if (event.down && !(_keysHeld & Bit(event.code))) {
                _keysDown |= Bit(event.code);
            }
            _keysHeld = event.down ? (_keysHeld | Bit(event.code)) : (_keysHeld & ~Bit(event.code));
            break;
        case Kind::PadAxis:
            if (event.code >= 0 && event.code < 2) {
                _padAxes[event.code] = event.position.x;
            }
            break;
        case Kind::PadButton:
            ApplyPadButton(event.code, event.down);
            break;
    }
}

void InputSystem::ApplyPadButton(int code, bool down) {
    if (down && !(_padHeld & Bit(code))) {
        _padDown |= Bit(code);
    }
    _padHeld = down ? (_padHeld | Bit(code)) : (_padHeld & ~Bit(code));
}

InputSystem::Finger* InputSystem::FindLive(std::int64_t device) {
    for (Finger& finger : _fingers) {
        // Ended fingers stay in the list until the next BeginFrame. Skipping them lets a device
        // that lifts and presses again in one frame start a separate touch.
        if (finger.device == device && finger.touch.phase != TouchPhase::Ended &&
            finger.touch.phase != TouchPhase::Canceled) {
            return &finger;
        }
    }
    return nullptr;
}

int InputSystem::FreeFingerId() const {
    int id = 0;
    // Fingers that ended this frame still occupy their ids: with ids 0 and 2 listed, a new finger
    // gets 1, even if 0 has just lifted.
    while (std::any_of(_fingers.begin(), _fingers.end(),
                       [id](const Finger& f) { return f.touch.fingerId == id; })) {
        ++id;
    }
    return id;
}

void InputSystem::PressFinger(std::int64_t device, Vector2 position) {
    if (FindLive(device) != nullptr) {
        // A press without its release (a lost event): treat it as a move of the same finger.
        MoveFinger(device, position);
        return;
    }
    Touch touch;
    touch.fingerId = FreeFingerId();
    touch.position = position;
    touch.phase = TouchPhase::Began;
    _fingers.push_back({device, touch});
    ++_touchesBegan;
}

void InputSystem::MoveFinger(std::int64_t device, Vector2 position) {
    Finger* finger = FindLive(device);
    if (finger == nullptr) {
        return;
    }
    // Deltas add up over all events of the frame: x going 10, 14, 11 gives 4 - 3 = 1, the net
    // movement.
    finger->touch.deltaPosition += position - finger->touch.position;
    finger->touch.position = position;
    // A finger that began this frame stays Began even if it also moves, so the game still sees the
    // press.
    if (finger->touch.phase == TouchPhase::Stationary) {
        finger->touch.phase = TouchPhase::Moved;
    }
}

void InputSystem::ReleaseFinger(std::int64_t device, Vector2 position) {
    Finger* finger = FindLive(device);
    if (finger == nullptr) {
        return;
    }
    finger->touch.deltaPosition += position - finger->touch.position;
    finger->touch.position = position;
    // Overrides Began too: a tap that starts and ends in one frame shows up once, as Ended, and is
    // dropped by the next BeginFrame.
    finger->touch.phase = TouchPhase::Ended;
}

bool InputSystem::MouseHeld(int button) const {
    return (_mouseHeld & Bit(button)) != 0;
}
bool InputSystem::MouseDown(int button) const {
    return (_mouseDown & Bit(button)) != 0;
}
bool InputSystem::MouseUp(int button) const {
    return (_mouseUp & Bit(button)) != 0;
}
bool InputSystem::KeyHeld(Key key) const {
    return (_keysHeld & KeyBit(key)) != 0;
}
bool InputSystem::KeyDown(Key key) const {
    return (_keysDown & KeyBit(key)) != 0;
}

float InputSystem::ControllerAxisValue(ControllerAxis axis) const {
    // A negative value becomes a huge unsigned index, so the single comparison below rejects both
    // ends.
    const auto index = static_cast<std::size_t>(axis);
    return index < 2 ? _padAxes[index] : 0.0f;
}
bool InputSystem::ControllerButtonHeld(ControllerButton button) const {
    return (_padHeld & Bit(static_cast<int>(button))) != 0;
}
bool InputSystem::ControllerButtonDown(ControllerButton button) const {
    return (_padDown & Bit(static_cast<int>(button))) != 0;
}

int Input::TouchCount() {
    return static_cast<int>(Current().Touches().size());
}
int Input::TouchesBegan() {
    return Current().TouchesBegan();
}
Touch Input::GetTouch(int index) {
    const auto& touches = Current().Touches();
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        throw ArgumentOutOfRangeError("index");
    }
    return touches[static_cast<std::size_t>(index)];
}
Vector2 Input::MousePosition() {
    return Current().MousePosition();
}
bool Input::GetMouseButton(int button) {
    return Current().MouseHeld(button);
}
bool Input::GetMouseButtonDown(int button) {
    return Current().MouseDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    return Current().MouseUp(button);
}
bool Input::GetKey(Key key) {
    return Current().KeyHeld(key);
}
bool Input::GetKeyDown(Key key) {
    return Current().KeyDown(key);
}
namespace {
struct NamedButton {
    std::string_view name;
    Key key;
    ControllerButton padButton;
};
constexpr NamedButton NamedButtons[] = {{"Jump", Key::Space, ControllerButton::South},
                                        {"Pause", Key::Escape, ControllerButton::Start}};
// Returns null for an unknown name, which the button queries turn into false.
const NamedButton* FindButton(std::string_view name) {
    for (const NamedButton& button : NamedButtons) {
        if (button.name == name) {
            return &button;
        }
    }
    return nullptr;
}
float KeyPair(const InputSystem& input, Key a, Key b) {
    // Two keys for the same direction count once, so holding both is no stronger than holding one.
    return input.KeyHeld(a) || input.KeyHeld(b) ? 1.0f : 0.0f;
}
}  // namespace

bool Input::GetButton(std::string_view name) {
    const NamedButton* button = FindButton(name);
    const InputSystem& input = Current();
    return button != nullptr && (input.KeyHeld(button->key) || input.ControllerButtonHeld(button->padButton));
}
bool Input::GetButtonDown(std::string_view name) {
    const NamedButton* button = FindButton(name);
    const InputSystem& input = Current();
    // Key and pad edges are independent: pressing the pad button while the key is already held
    // reports another press.
    return button != nullptr && (input.KeyDown(button->key) || input.ControllerButtonDown(button->padButton));
}
float Input::GetAxis(std::string_view name) {
    const InputSystem& input = Current();
    float value = 0;
    if (name == "Horizontal") {
        value = KeyPair(input, Key::Right, Key::D) - KeyPair(input, Key::Left, Key::A) +
                input.ControllerAxisValue(ControllerAxis::LeftX);
    } else if (name == "Vertical") {
        value = KeyPair(input, Key::Up, Key::W) - KeyPair(input, Key::Down, Key::S) +
                input.ControllerAxisValue(ControllerAxis::LeftY);
    }
    // Keys and stick are summed first, so they can exceed the range or cancel: D with the stick at
    // 0.5 gives 1.5, clamped to 1, while A with the same stick gives -0.5.
    return Mathf::Clamp(value, -1.0f, 1.0f);
}
bool Input::TouchScreenPresent() {
    return Current().TouchScreenPresent();
}

void InstallInput(Engine& engine) {
    InputSystem& input = engine.GetService<InputSystem>();
    // The callback holds a reference, so the service must outlive it. BeginFrame should run once
    // per frame, as a second run would clear the edges and drop ended touches before the game
    // reads them.
    engine.OnPhase(FramePhase::PlatformEvents, [&input] { input.BeginFrame(); });
}

}  // namespace engine
