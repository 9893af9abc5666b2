#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

/// A bumper: knocks over every damagable character its body touches, throwing it away from the
/// bumper's origin. At strength 0 the character still falls, gets up and is immune, but is not thrown.
class AddForceObject : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<AddForceObject>& type) {
        type.Field("_force", &AddForceObject::_force);
    }

private:
    /// Velocity change of the thrown character, metres per second.
    float _force = 0;
};
