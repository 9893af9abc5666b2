#include "game/race/FallTrigger.h"

#include "engine/physics/Collider.h"
#include "game/race/WinnableCharacter.h"

namespace Rework {

void FallTrigger::OnTriggerEnter(engine::Collider& other) {
    if (auto* character = other.GetComponent<WinnableCharacter>()) {
        CharacterFall(*character);
        return;
    }
    if (auto* firstGeneration = other.GetComponent<IRacer>()) {
        FirstGenerationFall(*firstGeneration);
    }
    // a ragdoll limb or a fruit bomb carries no racer and is ignored
}

}  // namespace Rework
