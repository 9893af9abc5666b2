/*
 * Looks for a bomb on the collider's own object and leaves the timed removal to it.
 */
#include "game/hazards/ObjectDestroyer.h"

#include "engine/physics/Collider.h"
#include "game/hazards/FruitBomb.h"

void ObjectDestroyer::OnTriggerEnter(engine::Collider& other) {
    if (auto* bomb = other.GetGameObject().GetComponent<FruitBomb>()) {
        bomb->Expire(DestroyDelay);
    }
}
