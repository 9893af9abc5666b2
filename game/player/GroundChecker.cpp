/*
 * Compares each physics step's ground test with the previous result and raises an event only when
 * they differ.
 */
#include "game/player/GroundChecker.h"

#include "engine/physics/Physics.h"

namespace Rework {

void GroundChecker::FixedUpdate() {
    const engine::Transform* pivot = _characterPivot.Get();
    if (pivot == nullptr) {
        return;  // a scene-setup error: nothing to test from
    }
    const bool was = _onGround;
    const bool now = engine::Physics::CheckSphere(pivot->Position(), _distanceToGround, _groundMask);
    // Stored before either event is raised, so handlers calling OnGround() already read the new
    // result.
    _onGround = now;
    if (now != was) {
        if (now) {
            StandOnGround();
        } else {
            LeftGround();
        }
    }
}

}  // namespace Rework
