#pragma once

#include "engine/core/Event.h"
#include "engine/math/Vector2.h"

/// A stick the player deflects: its direction and the moments it is pressed, dragged and let go.
class IJoystick {
public:
    virtual ~IJoystick() = default;
    /// Current deflection, each component in [-1, 1]; (0, 0) while the stick is not held. Longer
    /// than 1 only with axis snapping.
    virtual engine::Vector2 Direction() const = 0;
    /// After every pointer movement on the stick, once Direction holds it; also right after PointerDown.
    virtual engine::Event<>& Dragged() = 0;
    /// A pointer pressed the stick; raised before the press updates Direction.
    virtual engine::Event<>& PointerDown() = 0;
    /// The pointer was released; Direction already reads (0, 0).
    virtual engine::Event<>& PointerUp() = 0;
};
