#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {
class Rigidbody;
}

/// Drives the kinematic body on its object back and forth between its start and start +
/// `_travel` at `_speed` m/s, and spins it about the world up at `_spin` degrees per second, in
/// the physics step, so that the bodies standing on it see its velocity at their contact.
class MovingPlatform : public engine::Component {
public:
    void Start() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<MovingPlatform>& type) {
        type.Field("_travel", &MovingPlatform::_travel)
            .Field("_speed", &MovingPlatform::_speed)
            .Field("_spin", &MovingPlatform::_spin);
    }

private:
    engine::Vector3 _travel;
    float _speed = 1;
    float _spin = 0;
    engine::Rigidbody* _body = nullptr;
    engine::Vector3 _start;
    float _along = 0;  ///< metres travelled from the start on the current leg
    bool _back = false;
};
