#pragma once

#include "game/player/Joystick.h"

/// A joystick whose background stays where it was placed, always visible.
class FixedJoystick : public Joystick {
public:
    static void Reflect(engine::TypeBuilder<FixedJoystick>& type) { type.Base<Joystick>(); }
};
