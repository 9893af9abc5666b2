/*
 * Reads the wrapped joystick afresh on each call and reshapes its direction by linear scaling,
 * keeping no copy of the input; an unset reference throws rather than passing for a stick at rest.
 */
#include "game/player/RemappedJoystick.h"

#include "engine/core/Errors.h"
#include "engine/math/Mathf.h"

namespace Rework {

IJoystick& RemappedJoystick::Stick() const {
    Joystick* stick = _monoJoystick.Get();
    if (stick == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": _monoJoystick is not set");
    }
    return *stick;
}

engine::Vector2 RemappedJoystick::RemappedDirection() const {
    return Remap(Stick().Direction());
}

engine::Vector2 RemappedJoystick::Remap(engine::Vector2 d) const {
    const float x = d.x * _clampX;
    const float up = engine::Mathf::Clamp(d.y, 0.0f, 1.0f);
    const float down = engine::Mathf::Clamp(-d.y, 0.0f, 1.0f);
    // At most one of up and down is non-zero. With _defaultY 0.6 and _minimumY 0.2, d.y 0.5 gives
    // 0.8 and -0.5 gives 0.4.
    const float y = up * (1 - _defaultY) + _defaultY - down * (_defaultY - _minimumY);
    return {x, y};
}

void RemappedJoystick::Reflect(engine::TypeBuilder<RemappedJoystick>& type) {
    type.Field("_monoJoystick", &RemappedJoystick::_monoJoystick)
        .Field("_defaultY", &RemappedJoystick::_defaultY)
        .Field("_minimumY", &RemappedJoystick::_minimumY)
        .Field("_clampX", &RemappedJoystick::_clampX);
}

}  // namespace Rework
