#pragma once

#include "engine/assets/LayerMask.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/RaycastHit.h"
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
    /// Whether there is ground below the ragdoll for a racer to stand on (none once it is off the
    /// course).
    bool RagdollOverGround() const override;
    /// Moves the main body's pivot to the ragdoll, which carries the body along while it falls.
    void CarryPhysicalBody();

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
    void RequirePivots() const;
    /// The ground search below the ragdoll: true with `hit` set when it finds ground.
    bool FindGround(engine::RaycastHit& hit) const;
    bool IsKinematic() const;
    engine::PuppetController& Controller() const;

    engine::Ref<engine::PuppetController> _puppetController;
    engine::Ref<engine::Transform> _puppetPivot;
    engine::Ref<engine::Transform> _physicBodyPivot;
    engine::LayerMask _groundLayer{};
    /// Radius of the search for ground a racer could stand on, about that of its body, metres.
    static constexpr float StandRadius = 0.4f;
    /// Length of the downward ground search, metres.
    float _raycastMaxDistance = 10;
};

}  // namespace Rework
