#include "game/hazards/AddForceObject.h"

#include "engine/physics/Collision.h"
#include "game/hazards/HazardHit.h"

void AddForceObject::OnCollisionEnter(const engine::Collision& collision) {
    HazardHit(collision, GetTransform().Position(), _force);
}
