/*
 * Turns a contact into a knockdown: the collision overload passes on its object, and the pointer
 * overload does the null check, lookup and call.
 */
#include "game/hazards/HazardHit.h"

#include "engine/core/Component.h"
#include "engine/physics/Collision.h"
#include "game/hazards/IDamagable.h"

IDamagable* FindDamagable(const engine::Collision& collision) {
    return collision.gameObject != nullptr ? collision.gameObject->GetComponent<IDamagable>() : nullptr;
}

bool HazardHit(const engine::Collision& collision, engine::Vector3 source, float force) {
    return HazardHit(collision.gameObject, source, force);
}

bool HazardHit(engine::GameObject* object, engine::Vector3 source, float force) {
    IDamagable* damagable = object != nullptr ? object->GetComponent<IDamagable>() : nullptr;
    if (damagable == nullptr) {
        return false;
    }
    damagable->OnActiveObstacleCollision(source, force);
    // OnActiveObstacleCollision returns nothing, so true means a damagable was found, even if it
    // ignored the hit.
    return true;
}
