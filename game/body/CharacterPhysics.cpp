/*
 * Switches the character's rigidbody between simulated, disabled and carried; without a body the
 * switches do nothing.
 */
#include "game/body/CharacterPhysics.h"

namespace Rework {

void CharacterPhysics::Enable() {
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        body->SetDetectCollisions(true);
        body->SetKinematic(false);
    }
}

void CharacterPhysics::Disable() {
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        body->SetDetectCollisions(false);
        body->SetKinematic(true);
    }
}

void CharacterPhysics::Carry() {
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        // Kinematic as in Disable, but collisions stay detected.
        body->SetKinematic(true);
        body->SetDetectCollisions(true);
    }
}

engine::Vector3 CharacterPhysics::Position() const {
    const engine::Rigidbody* body = _rigidbody.Get();
    // Without a body the result is zero, which looks the same as standing at the origin.
    return body != nullptr ? body->Position() : engine::Vector3::Zero();
}

}  // namespace Rework
