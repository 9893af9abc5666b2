#pragma once

#include "game/frame/IToggleable.h"

namespace Rework {

class CharacterEffects;
class PushableCharacter;

/// Listens to the character's pushes while enabled; a push shows no effect. Both parts belong to
/// the same character and must outlive this adapter.
class PushToEffect : public IToggleable {
public:
    PushToEffect(PushableCharacter& pushableCharacter, CharacterEffects& characterEffects);
    void Enable() override;
    void Disable() override;

private:
    void OnPushed() {}

    PushableCharacter& _pushableCharacter;
    CharacterEffects& _characterEffects;
};

}  // namespace Rework
