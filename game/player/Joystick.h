#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "game/player/IJoystick.h"

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

/// The on-screen stick: a circular background with a handle inside it, deflected by a pointer
/// pressing and dragging on the control's own UI element. Variants choose where the background
/// sits; this base holds the whole input computation. While no pointer holds it, the stick also
/// follows the device's "Horizontal" and "Vertical" axes (arrow keys, WASD, a controller's left
/// stick) and raises the same events a pointer would.
class Joystick : public engine::Component,
                 public IJoystick,
                 public engine::IPointerDownHandler,
                 public engine::IDragHandler,
                 public engine::IPointerUpHandler {
public:
    float Horizontal() const;
    float Vertical() const;
    engine::Vector2 Direction() const override { return {Horizontal(), Vertical()}; }
    /// Handle travel as a fraction of the background radius; stored as its absolute value.
    float HandleRange() const { return handleRange; }
    void SetHandleRange(float value);
    /// Deflection (0 to 1) below which input is zero; stored as its absolute value.
    float DeadZone() const { return deadZone; }
    void SetDeadZone(float value);
    AxisOptions GetAxisOptions() const { return axisOptions; }
    void SetAxisOptions(AxisOptions value) { axisOptions = value; }
    bool SnapX() const { return snapX; }
    void SetSnapX(bool value) { snapX = value; }
    bool SnapY() const { return snapY; }
    void SetSnapY(bool value) { snapY = value; }

    /// The ring the handle moves in; its radius is a full deflection. Null when unset.
    const engine::RectTransform* Background() const { return background.Get(); }

    engine::Event<>& Dragged() override { return _dragged; }
    engine::Event<>& PointerDown() override { return _pointerDown; }
    engine::Event<>& PointerUp() override { return _pointerUp; }

    /// Start-up: settings made absolute, own rect and canvas found, handle centred.
    void Start() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) final;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    /// Follows the device axes while no pointer holds the stick.
    void Update() override;

    static void Reflect(engine::TypeBuilder<Joystick>& type);
    /// Registers AxisOptions and JoystickType for content files.
    static void RegisterEnums(engine::TypeRegistry& types);

protected:
    /// Applies the dead zone and limits the deflection to unit length. `radius` in canvas units.
    virtual void HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius,
                             const engine::Camera* camera);
    /// The background's anchored position that puts its centre under `screenPosition` (pixels).
    engine::Vector2 ScreenPointToAnchoredPosition(engine::Vector2 screenPosition) const;
    void ShowBackground(bool visible);
    /// Puts the background's centre under `screenPosition` (pixels) and shows it: a floating ring.
    void ShowBackgroundAt(engine::Vector2 screenPosition);
    /// Moves the background after a finger dragged `magnitude` radii out, beyond `threshold` radii:
    /// a dynamic ring follows the finger. Arguments as HandleInput's.
    void FollowBeyond(float threshold, float magnitude, engine::Vector2 normalised, engine::Vector2 radius);

    float handleRange = 1;
    float deadZone = 0;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    engine::Ref<engine::RectTransform> background;
    engine::Ref<engine::RectTransform> handle;
    engine::RectTransform* baseRect = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::Camera* cam = nullptr;
    engine::Vector2 input;

private:
    /// Takes a deflection in radii, as a pointer or the device axes give it, and raises Dragged.
    void Deflect(engine::Vector2 deflection);
    void Release();
    void FormatInput();
    float SnapFloat(float value, AxisOptions snapAxis) const;

    engine::Event<> _dragged;
    engine::Event<> _pointerDown;
    engine::Event<> _pointerUp;
    bool _pointerHeld = false;
    /// The device axes last applied; (0, 0) while they rest.
    engine::Vector2 _deviceStick;
};
