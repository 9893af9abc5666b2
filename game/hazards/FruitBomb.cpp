#include "game/hazards/FruitBomb.h"

#include "engine/physics/Collision.h"
#include "game/hazards/HazardHit.h"

void FruitBomb::Start() {
    engine::Destroy(GetGameObject(), _lifeTime);
}

void FruitBomb::OnCollisionEnter(const engine::Collision& collision) {
    // The bomb is not used up by a hit: it rolls on and may hit further characters. The light
    // haptic pulse for a hit first-generation player is played by that Player, one per hit.
    HazardHit(collision, GetTransform().Position(), _force);
}
