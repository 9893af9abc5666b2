#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/IJoystick.h"
#include "game/player/Joystick.h"

namespace Rework {

/// The player's stick: the on-screen joystick's direction remapped so that the character keeps
/// running forward and the stick mainly steers. Its events are the joystick's own.
class RemappedJoystick : public engine::Component, public IJoystick {
public:
    engine::Vector2 Direction() const override { return RemappedDirection(); }
    /// x scaled by `_clampX`; y rests at `_defaultY`, rises to 1 pushed up, falls to `_minimumY`
    /// pulled down.
    engine::Vector2 RemappedDirection() const;
    /// The remapping of RemappedDirection applied to any stick direction.
    engine::Vector2 Remap(engine::Vector2 stick) const;

    /// The joystick's events: subscribing here subscribes there. Throws InvalidOperationError
    /// when no joystick is set.
    engine::Event<>& Dragged() override { return Stick().Dragged(); }
    engine::Event<>& PointerDown() override { return Stick().PointerDown(); }
    engine::Event<>& PointerUp() override { return Stick().PointerUp(); }

    static void Reflect(engine::TypeBuilder<RemappedJoystick>& type);

private:
    IJoystick& Stick() const;

    engine::Ref<Joystick> _monoJoystick;
    float _defaultY = 1;
    float _minimumY = 1;
    float _clampX = 0.6f;
};

}  // namespace Rework
