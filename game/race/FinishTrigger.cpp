#include "game/race/FinishTrigger.h"

#include "engine/physics/Collider.h"
#include "game/race/WinnableCharacter.h"
#include "game/sound/GameSounds.h"

void FinishTrigger::OnTriggerEnter(engine::Collider& other) {
    auto* character = other.GetComponent<Rework::WinnableCharacter>();
    if (character == nullptr) {
        return;  // a ragdoll limb, a fruit bomb
    }
    character->Win();
    Rework::GameSounds::PlayAt(Rework::SoundCue::Finish, GetTransform().Position());
    CharacterFinished(*character);
}
