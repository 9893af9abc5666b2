#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

namespace Rework {

/// Plays the character's particle effects: punched, pushed, and the footstep stream while running.
/// The effects belong to the character's model; this component only starts and gates them.
class CharacterEffects : public engine::Component {
public:
    /// Starts the punch effect with its child effects.
    void PlayPunch();
    /// Starts the push effect with its child effects.
    void PlayPush();
    /// Starts the footsteps if they are not playing, then switches their emission on; calling it
    /// every frame never restarts them. A footstep sounds at most every `StepSoundInterval`.
    void PlaySteps();
    /// Switches the footstep emission off; particles already out live their lifetime.
    void StopSteps();

    /// Game seconds between two footstep sounds while running.
    static constexpr double StepSoundInterval = 0.3;
    /// A footstep's volume: heard over the music near the player (docs/sound.md).
    static constexpr float FootstepVolume = 0.9f;

    static void Reflect(engine::TypeBuilder<CharacterEffects>& type) {
        type.Field("_punchFx", &CharacterEffects::_punchFx)
            .Field("_pushFx", &CharacterEffects::_pushFx)
            .Field("_stepsFx", &CharacterEffects::_stepsFx)
            .Field("_stepsAudio", &CharacterEffects::_stepsAudio);
    }

private:
    engine::ParticleSystem& Fx(const engine::Ref<engine::ParticleSystem>& fx, const char* field) const;

    engine::Ref<engine::ParticleSystem> _punchFx;
    engine::Ref<engine::ParticleSystem> _pushFx;
    engine::Ref<engine::ParticleSystem> _stepsFx;
    /// The object carrying the footstep sound; the steps sound at the character's own position.
    engine::Ref<engine::GameObject> _stepsAudio;
    double _nextStepSound = 0;
};

}  // namespace Rework
