/*
 * Connects the character's hit event to its effects: Enable subscribes the handler, Disable
 * removes the same one, and each hit raised in between plays the punch.
 */
#include "game/hazards/PunchToEffect.h"

#include "game/body/CharacterEffects.h"
#include "game/hazards/PunchableCharacter.h"

namespace Rework {

// Subscribes to nothing yet; hits count only after Enable.
PunchToEffect::PunchToEffect(PunchableCharacter& punchableCharacter, CharacterEffects& characterEffects)
    : _punchableCharacter(punchableCharacter), _characterEffects(characterEffects) {}

void PunchToEffect::Enable() {
    _punchableCharacter.Punched.Add(this, &PunchToEffect::OnPunched);
}

void PunchToEffect::Disable() {
    _punchableCharacter.Punched.Remove(this, &PunchToEffect::OnPunched);
}

void PunchToEffect::OnPunched() {
    _characterEffects.PlayPunch();
}

}  // namespace Rework
