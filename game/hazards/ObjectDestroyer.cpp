#include "game/hazards/ObjectDestroyer.h"

#include "engine/physics/Collider.h"
#include "game/hazards/FruitBomb.h"

void ObjectDestroyer::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.GetGameObject();
    if (object.GetComponent<FruitBomb>() != nullptr) {
        engine::Destroy(object, DestroyDelay);
    }
}
