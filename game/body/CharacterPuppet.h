#pragma once

#include "engine/assets/LayerMask.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/puppet/PuppetController.h"
#include "game/body/ICharacterPuppet.h"

namespace Rework {

/// Facade over the character's physics puppet: limp, alive again where the ragdoll lies, or a
/// kinematic copy of the animation (a winner). None of the referenced objects is owned; a missing
/// reference is a scene-setup error that the operations raise as engine::InvalidOperationError.
class CharacterPuppet : public engine::Component, public ICharacterPuppet {
public:
    /// Limp: the puppet's state becomes Dead, unless its mode is Kinematic.
    void Dead() override;
    /// Moves the main body's pivot to the ground under the ragdoll, then the state becomes Alive;
    /// nothing at all in Kinematic mode.
    void Alive() override;
    /// Mode Kinematic, unconditionally; Dead and Alive have no effect from then on.
    void EnableKinematic() override;
    /// Mode Active, unconditionally.
    void DisableKinematic();
    engine::PuppetController* PuppetController() const { return _puppetController.Get(); }

    /// Sets the per-scene references of a character built in code.
    void Configure(engine::PuppetController& controller, engine::Transform& puppetPivot,
                   engine::Transform& physicBodyPivot, engine::LayerMask groundLayer);

    static void Reflect(engine::TypeBuilder<CharacterPuppet>& t) {
        t.Field("_puppetController", &CharacterPuppet::_puppetController)
            .Field("_puppetPivot", &CharacterPuppet::_puppetPivot)
            .Field("_physicBodyPivot", &CharacterPuppet::_physicBodyPivot)
            .Field("_groundLayer", &CharacterPuppet::_groundLayer)
            .Field("_raycastMaxDistance", &CharacterPuppet::_raycastMaxDistance);
    }

private:
    void SynchronizePhysicalBody();
    bool IsKinematic() const;
    engine::PuppetController& Controller() const;

    engine::Ref<engine::PuppetController> _puppetController;
    engine::Ref<engine::Transform> _puppetPivot;
    engine::Ref<engine::Transform> _physicBodyPivot;
    engine::LayerMask _groundLayer{};
    /// Length of the downward ground search, metres.
    float _raycastMaxDistance = 10;
};

}  // namespace Rework
