#pragma once

#include "game/player/Joystick.h"

/// A joystick whose background is hidden until a press, then appears under the finger.
class FloatingJoystick : public Joystick {
public:
    void Start() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    static void Reflect(engine::TypeBuilder<FloatingJoystick>& type) { type.Base<Joystick>(); }
};
