/*
 * Starts the punch and push effects and gates the footstep stream, reaching each effect through
 * Fx, which raises an error when its reference is unset.
 */
#include "game/body/CharacterEffects.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/sound/GameSounds.h"

namespace Rework {

engine::ParticleSystem& CharacterEffects::Fx(const engine::Ref<engine::ParticleSystem>& fx,
                                             const char* field) const {
    if (fx.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": " + field + " is not set");
    }
    return *fx;
}

void CharacterEffects::PlayPunch() {
    Fx(_punchFx, "_punchFx").Play(true);
}

void CharacterEffects::PlayPush() {
    Fx(_pushFx, "_pushFx").Play(true);
}

void CharacterEffects::PlaySteps() {
    engine::ParticleSystem& steps = Fx(_stepsFx, "_stepsFx");
    if (!steps.IsPlaying()) {
        steps.Play();
    }
    // Needed even when the system is already playing, because StopSteps only cuts the emission.
    steps.SetEmissionEnabled(true);
    // A call at 10.0 sounds and sets 10.3, so one at 10.2 is silent. StopSteps keeps the stamp, so
    // stopping and restarting cannot sound sooner.
    if (const double now = engine::Time::GameTime(); now >= _nextStepSound) {
        _nextStepSound = now + StepSoundInterval;
        GameSounds::PlayAt(SoundCue::Footstep, GetTransform().Position(), FootstepVolume);
    }
}

void CharacterEffects::StopSteps() {
    Fx(_stepsFx, "_stepsFx").SetEmissionEnabled(false);
}

}  // namespace Rework
