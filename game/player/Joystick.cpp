/*
 * Turns pointer drags and device axes into one deflection, `input`. Both sources go through
 * Deflect, which restricts the axes, lets HandleInput apply the dead zone and length limit, moves
 * the handle and raises the drag event; both end in Release, which centres the stick. A held
 * pointer shuts the device axes out. Start must run before the first drag, as it finds the canvas
 * that OnDrag needs.
 */
#include "game/player/Joystick.h"

#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/player/VariableJoystick.h"

using engine::Vector2;

void Joystick::SetHandleRange(float value) {
    handleRange = std::abs(value);
}

void Joystick::SetDeadZone(float value) {
    deadZone = std::abs(value);
}

float Joystick::Horizontal() const {
    // Snapping happens on reading; `input` keeps its analogue value, from which SnapFloat takes
    // the angle.
    return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x;
}

float Joystick::Vertical() const {
    return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y;
}

void Joystick::Start() {
    // Passing the fields through their own setters turns negative values positive.
    SetHandleRange(handleRange);
    SetDeadZone(deadZone);
    baseRect = GetComponent<engine::RectTransform>();
    canvas = GetGameObject().GetComponentInParent<engine::Canvas>();
    if (canvas == nullptr) {
        engine::Log::Error("The Joystick is not placed inside a canvas");
    }
    const Vector2 centre{0.5f, 0.5f};
    if (background) {
        background->SetPivot(centre);
    }
    if (handle) {
        handle->SetAnchorMin(centre);
        handle->SetAnchorMax(centre);
        handle->SetPivot(centre);
        handle->SetAnchoredPosition(Vector2::Zero());
    }
}

void Joystick::OnPointerDown(engine::PointerEventData& eventData) {
    _pointerHeld = true;
    _deviceStick = Vector2::Zero();  // a finger takes over; held keys apply again once they change
    _pointerDown.Raise();
    OnDrag(eventData);
}

void Joystick::OnDrag(engine::PointerEventData& eventData) {
    if (!background || canvas == nullptr) {
        return;  // a scene-setup error, reported at start
    }
    cam = canvas->GetRenderMode() == engine::RenderMode::ScreenSpaceCamera ? canvas->WorldCamera() : nullptr;
    const Vector2 centre = background->ScreenPivot();
    const Vector2 radius = background->Rect().Size() / 2;
    const float scale = canvas->ScaleFactor();
    const Vector2 offset = eventData.position - centre;
    // Expressed in radii: with radius 100 and scale factor 2, a pointer 100 pixels right of the
    // centre gives x = 0.5. A background without width or height gives 0 on that axis instead of a
    // division by zero.
    Deflect(
        {radius.x > 0 ? offset.x / (radius.x * scale) : 0, radius.y > 0 ? offset.y / (radius.y * scale) : 0});
}

void Joystick::Deflect(Vector2 deflection) {
    const Vector2 radius = background ? background->Rect().Size() / 2 : Vector2::Zero();
    input = deflection;
    // Done before measuring, so a locked axis adds nothing to the length: with Horizontal, (0.3,
    // 0.9) counts as 0.3.
    FormatInput();
    // Length and direction are computed before the call, so an override gets the full overshoot
    // although `input` is then clamped.
    HandleInput(input.Magnitude(), input.Normalized(), radius, cam);
    if (handle) {
        handle->SetAnchoredPosition(Vector2::Scale(input, radius) * handleRange);
    }
    _dragged.Raise();
}

void Joystick::Update() {
    const Vector2 device{engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")};
    // Acts only on a change, so idle axes never reset the stick and a steadily held key does not
    // repeat the drag event.
    if (_pointerHeld || device == _deviceStick) {
        return;
    }
    // Read before `_deviceStick` is overwritten: only leaving rest is a press, so going from (1,
    // 0) to (1, 1) raises just a drag.
    const bool wasResting = _deviceStick == Vector2::Zero();
    _deviceStick = device;
    if (device == Vector2::Zero()) {
        Release();
        return;
    }
    if (wasResting) {
        _pointerDown.Raise();
    }
    Deflect(device);
}

void Joystick::HandleInput(float magnitude, Vector2 normalised, Vector2, const engine::Camera*) {
    // A length equal to the dead zone still gives zero. Lengths from there up to 1 pass unscaled,
    // while longer ones are cut to 1: (3, 4) becomes (0.6, 0.8).
    if (magnitude > deadZone) {
        if (magnitude > 1) {
            input = normalised;
        }
    } else {
        input = Vector2::Zero();
    }
}

void Joystick::FormatInput() {
    if (axisOptions == AxisOptions::Horizontal) {
        input.y = 0;
    } else if (axisOptions == AxisOptions::Vertical) {
        input.x = 0;
    }
}

float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
    if (value == 0) {
        return value;
    }
    const float sign = value > 0 ? 1.0f : -1.0f;
    // FormatInput has zeroed the locked axis, so a value left on the free one snaps to full
    // deflection.
    if (axisOptions != AxisOptions::Both) {
        return sign;
    }
    // Measured from straight up, 0 to 180 degrees, so left and right are treated alike. For (0.6,
    // 0.8) it is about 37: neither band below matches, and both axes snap to 1.
    const float angle = input.SqrMagnitude() > 0 ? Vector2::Angle(input, Vector2::Up()) : 0.0f;
    if (snapAxis == AxisOptions::Horizontal) {
        // Drops x within 22.5 degrees of straight up or down; the vertical case drops y equally
        // near to sideways. That leaves eight directions with equal sectors of 45 degrees.
        return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
    }
    if (snapAxis == AxisOptions::Vertical) {
        return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
    }
    return value;
}

void Joystick::OnPointerUp(engine::PointerEventData&) {
    _pointerHeld = false;
    Release();
}

void Joystick::Release() {
    input = Vector2::Zero();
    if (handle) {
        handle->SetAnchoredPosition(Vector2::Zero());
    }
    _pointerUp.Raise();
}

Vector2 Joystick::ScreenPointToAnchoredPosition(Vector2 screenPosition) const {
    Vector2 local;
    if (baseRect == nullptr || !background ||
        !engine::RectTransform::ScreenPointToLocalPointInRectangle(*baseRect, screenPosition, cam, local)) {
        return Vector2::Zero();
    }
    const Vector2 size = baseRect->Rect().Size();
    // Shifts the origin from the base's pivot to the background's anchor. With a base 400 wide,
    // pivot 0.5 and anchor 0, a local x of -50 becomes -50 - 0 + 200 = 150.
    return local - Vector2::Scale(background->AnchorMax(), size) + Vector2::Scale(baseRect->Pivot(), size);
}

void Joystick::ShowBackground(bool visible) {
    if (background) {
        background->GetGameObject().SetActive(visible);
    }
}

void Joystick::ShowBackgroundAt(Vector2 screenPosition) {
    if (background) {
        background->SetAnchoredPosition(ScreenPointToAnchoredPosition(screenPosition));
    }
    ShowBackground(true);
}

void Joystick::FollowBeyond(float threshold, float magnitude, Vector2 normalised, Vector2 radius) {
    if (magnitude > threshold && background) {
        // Covers only the part beyond the threshold, which brings the finger back to the
        // threshold's distance from the centre: length 3, threshold 1 and radius 50 shift it by
        // 100.
        const Vector2 difference = Vector2::Scale(normalised * (magnitude - threshold), radius);
        background->SetAnchoredPosition(background->AnchoredPosition() + difference);
    }
}

void Joystick::Reflect(engine::TypeBuilder<Joystick>& type) {
    type.Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("axisOptions", &Joystick::axisOptions)
        .Field("snapX", &Joystick::snapX)
        .Field("snapY", &Joystick::snapY)
        .Field("background", &Joystick::background)
        .Field("handle", &Joystick::handle);
}

void Joystick::RegisterEnums(engine::TypeRegistry& types) {
    types.RegisterEnum<AxisOptions>("AxisOptions", {{"Both", AxisOptions::Both},
                                                    {"Horizontal", AxisOptions::Horizontal},
                                                    {"Vertical", AxisOptions::Vertical}});
    types.RegisterEnum<JoystickType>("JoystickType", {{"Fixed", JoystickType::Fixed},
                                                      {"Floating", JoystickType::Floating},
                                                      {"Dynamic", JoystickType::Dynamic}});
}
