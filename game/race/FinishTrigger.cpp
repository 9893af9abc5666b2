/*
 * Sorts what enters by component. WinnableCharacter is tried first and returns early, so one entry
 * never raises both events. Win() runs before the event, so listeners meet a racer that has
 * already been told of its win.
 */
#include "game/race/FinishTrigger.h"

#include "engine/physics/Collider.h"
#include "game/race/WinnableCharacter.h"
#include "game/sound/GameSounds.h"

void FinishTrigger::OnTriggerEnter(engine::Collider& other) {
    if (auto* character = other.GetComponent<Rework::WinnableCharacter>()) {
        character->Win();
        Rework::GameSounds::PlayAt(Rework::SoundCue::Finish, GetTransform().Position());
        CharacterFinished(*character);
        return;
    }
    if (auto* firstGeneration = other.GetComponent<ICharacter>()) {
        firstGeneration->Win();
        Rework::GameSounds::PlayAt(Rework::SoundCue::Finish, GetTransform().Position());
        FirstGenerationFinished(*firstGeneration);
    }
    // anything else (a ragdoll limb, a fruit bomb) is ignored
}
