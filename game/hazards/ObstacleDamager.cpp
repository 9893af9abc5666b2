#include "game/hazards/ObstacleDamager.h"

#include "engine/physics/Collision.h"
#include "game/hazards/HazardHit.h"
#include "game/sound/GameSounds.h"

void ObstacleDamager::OnCollisionEnter(const engine::Collision& collision) {
    // Thrown from the obstacle's origin, not from the contact point.
    if (HazardHit(collision, GetTransform().Position(), _punchForce)) {
        Rework::GameSounds::PlayAt(Rework::SoundCue::SweeperHit, GetTransform().Position());
    }
}
