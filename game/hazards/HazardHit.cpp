/*
 * Finds the damagable character a collision touched and passes it the caller's origin and force.
 */
#include "game/hazards/HazardHit.h"

#include "engine/core/Component.h"
#include "engine/physics/Collision.h"
#include "game/hazards/IDamagable.h"

IDamagable* FindDamagable(const engine::Collision& collision) {
    return collision.gameObject != nullptr ? collision.gameObject->GetComponent<IDamagable>() : nullptr;
}

bool HazardHit(const engine::Collision& collision, engine::Vector3 source, float force) {
    IDamagable* damagable = FindDamagable(collision);
    if (damagable == nullptr) {
        return false;
    }
    // The result is true even when the character ignores the hit, for instance while immune.
    damagable->OnActiveObstacleCollision(source, force);
    return true;
}
