#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "game/body/IRacerBody.h"
#include "game/frame/IToggleable.h"

namespace Rework {

/// The character's main physical body: switches it between simulated and frozen (kinematic and
/// not colliding) and reports where it is.
class CharacterPhysics : public engine::Component, public IToggleable, public IRacerBody {
public:
    /// Collision detection on, then kinematic off: simulated again.
    void Enable() override;
    /// Collision detection off, then kinematic on: frozen where it is, touching nothing.
    void Disable() override;
    /// Kinematic with collision detection on: moved only by its transform, yet seen by the
    /// trigger volumes it passes (a racer falling limp off the course, carried by its ragdoll).
    void Carry();
    /// The body's own world position (not its transform's), metres.
    engine::Vector3 Position() const override;
    engine::Rigidbody* Rigidbody() const { return _rigidbody.Get(); }

    static void Reflect(engine::TypeBuilder<CharacterPhysics>& t) {
        t.Field("_rigidbody", &CharacterPhysics::_rigidbody);
    }

private:
    engine::Ref<engine::Rigidbody> _rigidbody;
};

}  // namespace Rework
