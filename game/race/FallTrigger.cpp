#include "game/race/FallTrigger.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/race/WinnableCharacter.h"
#include "game/sound/GameSounds.h"

namespace Rework {

void FallTrigger::OnTriggerEnter(engine::Collider& other) {
    if (auto* character = other.GetComponent<WinnableCharacter>()) {
        GameSounds::PlayAt(SoundCue::Fall, other.GetTransform().Position());
        CharacterFall(*character);
        return;
    }
    if (auto* firstGeneration = other.GetComponent<IRacer>()) {
        GameSounds::PlayAt(SoundCue::Fall, other.GetTransform().Position());
        FirstGenerationFall(*firstGeneration);
    }
    // a ragdoll limb or a fruit bomb carries no racer and is ignored
}

}  // namespace Rework
