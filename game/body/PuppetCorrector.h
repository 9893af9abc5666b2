#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "game/frame/IToggleable.h"

namespace Rework {

class CharacterAnimator;
class CharacterPhysics;
class CharacterPuppet;
class CharacterRagdoll;

/// Holds the puppet's pin settings and the ragdoll's offset from the main body as recorded by
/// Init, with its correction settings. It corrects nothing and changes no puppet setting.
class PuppetCorrector : public engine::Component {
public:
    /// Stores the collaborators (not owned) and records the puppet's pin power, pin distance
    /// fall-off and the ragdoll root's offset from the main body.
    void Init(IToggleable* characterMover, CharacterPuppet* characterPuppet,
              CharacterPhysics* characterPhysics, CharacterAnimator* characterAnimator,
              CharacterRagdoll* characterRagdoll);

    float DefaultPinPow() const { return _defaultPinPow; }
    float DefaultPinDistanceFalloff() const { return _defaultPinDistanceFalloff; }
    /// Ragdoll root position minus main body position at Init, metres.
    engine::Vector3 OffsetFromRoot() const { return _offsetFromRoot; }

    static void Reflect(engine::TypeBuilder<PuppetCorrector>& t) {
        t.Field("_minError", &PuppetCorrector::_minError)
            .Field("_maxError", &PuppetCorrector::_maxError)
            .Field("_correctionIn", &PuppetCorrector::_correctionIn);
    }

private:
    float _minError = 1;
    float _maxError = 1;
    float _correctionIn = 0.5f;
    IToggleable* _characterMover = nullptr;
    CharacterPuppet* _characterPuppet = nullptr;
    CharacterPhysics* _characterPhysics = nullptr;
    CharacterAnimator* _characterAnimator = nullptr;
    CharacterRagdoll* _characterRagdoll = nullptr;
    engine::Transform* _ragdollRoot = nullptr;
    engine::Vector3 _offsetFromRoot;
    float _defaultPinPow = 0;
    float _defaultPinDistanceFalloff = 0;
};

}  // namespace Rework
