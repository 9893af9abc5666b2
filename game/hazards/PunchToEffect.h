#pragma once

#include "game/frame/IToggleable.h"

namespace Rework {

class CharacterEffects;
class PunchableCharacter;

/// Plays the punch effect whenever the character accepts a hit, while enabled. Both parts belong
/// to the same character and must outlive this adapter.
class PunchToEffect : public IToggleable {
public:
    PunchToEffect(PunchableCharacter& punchableCharacter, CharacterEffects& characterEffects);
    void Enable() override;
    void Disable() override;

private:
    void OnPunched();

    PunchableCharacter& _punchableCharacter;
    CharacterEffects& _characterEffects;
};

}  // namespace Rework
