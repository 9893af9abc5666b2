#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/IToggleable.h"
#include "game/player/IMovement.h"

namespace Rework {

/// Drag steering: while on, carries the body forward at a constant speed along a fixed world
/// direction and shifts it sideways by the horizontal pointer movement it is fed. The sideways
/// shift follows the pending offset like a critically damped spring: it ends at the total fed
/// offset without swinging past it.
class ViscousMovement : public engine::Component, public IMovement, public IToggleable {
public:
    engine::Event<>& Moved() override { return _moved; }
    engine::Event<>& Stopped() override { return _stopped; }
    /// Adds `delta.x * _sensitivity` to the pending sideways offset; y is ignored.
    void Input(engine::Vector2 delta) override;
    void Enable() override { _moving = true; }
    /// Stops, discards the pending offset and raises `Stopped` (on every call).
    void Disable() override;

    /// Sideways offset requested and not yet travelled, metres.
    float PendingOffset() const { return _accumulatedHorizontalOffset; }

    void Awake() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<ViscousMovement>& t) {
        t.Field("_movingBody", &ViscousMovement::_movingBody)
            .Field("_worldForward", &ViscousMovement::_worldForward)
            .Field("_forwardSpeed", &ViscousMovement::_forwardSpeed)
            .Field("_horizontalAcceleration", &ViscousMovement::_horizontalAcceleration)
            .Field("_sensitivity", &ViscousMovement::_sensitivity);
    }

private:
    /// This step's sideways displacement, metres.
    float AdvanceSideways(float dt);

    engine::Ref<engine::Rigidbody> _movingBody;
    engine::Vector3 _worldForward{0, 0, 1};
    /// Metres per second.
    float _forwardSpeed = 9;
    /// Gain from pending offset to sideways speed, per second squared.
    float _horizontalAcceleration = 3.5f;
    /// Metres of sideways offset per unit of horizontal pointer movement.
    float _sensitivity = 8;
    engine::Vector3 _worldRight;
    float _accumulatedHorizontalOffset = 0;
    /// Sideways displacement per physics step, metres.
    float _horizontalSpeed = 0;
    bool _moving = false;

    engine::Event<> _moved;
    engine::Event<> _stopped;
};

}  // namespace Rework
