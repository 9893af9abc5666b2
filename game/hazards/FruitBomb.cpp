#include "game/hazards/FruitBomb.h"

#include "engine/physics/Collision.h"
#include "game/hazards/HazardHit.h"
#include "game/sound/GameSounds.h"

void FruitBomb::Start() {
    engine::Destroy(GetGameObject(), _lifeTime);
}

void FruitBomb::OnCollisionEnter(const engine::Collision& collision) {
    // The bomb is not used up by a hit: it rolls on and may hit further characters. The light
    // haptic pulse for a hit first-generation player is played by that Player, one per hit.
    // It splats on a character it hits and on the first thing it lands on.
    if (HazardHit(collision, GetTransform().Position(), _force) || !_splashed) {
        _splashed = true;
        Rework::GameSounds::PlayAt(Rework::SoundCue::FruitSplat, GetTransform().Position());
    }
}
