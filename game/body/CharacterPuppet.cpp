#include "game/body/CharacterPuppet.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace Rework {

bool CharacterPuppet::IsKinematic() const {
    return _puppetController->Mode() == engine::PuppetMode::Kinematic;
}

void CharacterPuppet::Dead() {
    if (!IsKinematic()) {
        _puppetController->SetState(engine::PuppetState::Dead);
    }
}

void CharacterPuppet::Alive() {
    if (IsKinematic()) {
        return;
    }
    SynchronizePhysicalBody();
    _puppetController->SetState(engine::PuppetState::Alive);
}

void CharacterPuppet::EnableKinematic() {
    _puppetController->SetMode(engine::PuppetMode::Kinematic);
}

void CharacterPuppet::DisableKinematic() {
    _puppetController->SetMode(engine::PuppetMode::Active);
}

void CharacterPuppet::SynchronizePhysicalBody() {
    // The character gets up where its ragdoll lies, not where its main body froze.
    const engine::Vector3 from = _puppetPivot->Position();
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(from, engine::Vector3::Down(), &hit, _raycastMaxDistance, _groundLayer)) {
        _physicBodyPivot->SetPosition(hit.point);
    } else {
        _physicBodyPivot->SetPosition(from);
    }
}

void CharacterPuppet::Configure(engine::PuppetController& controller, engine::Transform& puppetPivot,
                                engine::Transform& physicBodyPivot, engine::LayerMask groundLayer) {
    _puppetController = engine::Ref<engine::PuppetController>(&controller);
    _puppetPivot = engine::Ref<engine::Transform>(&puppetPivot, &puppetPivot.GetGameObject());
    _physicBodyPivot = engine::Ref<engine::Transform>(&physicBodyPivot, &physicBodyPivot.GetGameObject());
    _groundLayer = groundLayer;
}

}  // namespace Rework
