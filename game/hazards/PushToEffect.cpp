/*
 * Ties a handler to the character's push event: Enable adds it and Disable takes the same one off,
 * while construction alone subscribes nothing.
 */
#include "game/hazards/PushToEffect.h"

#include "game/hazards/PushableCharacter.h"

namespace Rework {

PushToEffect::PushToEffect(PushableCharacter& pushableCharacter, CharacterEffects& characterEffects)
    : _pushableCharacter(pushableCharacter), _characterEffects(characterEffects) {}

void PushToEffect::Enable() {
    _pushableCharacter.Pushed.Add(this, &PushToEffect::OnPushed);
}

void PushToEffect::Disable() {
    _pushableCharacter.Pushed.Remove(this, &PushToEffect::OnPushed);
}

}  // namespace Rework
