#include "game/hazards/ObstacleDamager.h"

#include "engine/physics/Collision.h"
#include "game/hazards/HazardHit.h"

void ObstacleDamager::OnCollisionEnter(const engine::Collision& collision) {
    // Thrown from the obstacle's origin, not from the contact point.
    HazardHit(collision, GetTransform().Position(), _punchForce);
}
