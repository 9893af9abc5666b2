/*
 * Passes each collision to HazardHit with the bumper's position and strength, and plays the bumper
 * sound only when that returns true.
 */
#include "game/hazards/AddForceObject.h"

#include "engine/physics/Collision.h"
#include "game/hazards/HazardHit.h"
#include "game/sound/GameSounds.h"

void AddForceObject::OnCollisionEnter(const engine::Collision& collision) {
    if (HazardHit(collision, GetTransform().Position(), _force)) {
        Rework::GameSounds::PlayAt(Rework::SoundCue::Bumper, GetTransform().Position());
    }
}
