#include "game/body/CharacterPuppet.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace Rework {

engine::PuppetController& CharacterPuppet::Controller() const {
    // A scene-setup error: fail loudly (the engine logs it) rather than dereference nothing.
    if (_puppetController.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _puppetController is not set");
    }
    return *_puppetController;
}

bool CharacterPuppet::IsKinematic() const {
    return Controller().Mode() == engine::PuppetMode::Kinematic;
}

void CharacterPuppet::Dead() {
    if (!IsKinematic()) {
        Controller().SetState(engine::PuppetState::Dead);
    }
}

void CharacterPuppet::Alive() {
    if (IsKinematic()) {
        return;
    }
    SynchronizePhysicalBody();
    Controller().SetState(engine::PuppetState::Alive);
}

void CharacterPuppet::EnableKinematic() {
    Controller().SetMode(engine::PuppetMode::Kinematic);
}

void CharacterPuppet::DisableKinematic() {
    Controller().SetMode(engine::PuppetMode::Active);
}

void CharacterPuppet::SynchronizePhysicalBody() {
    // The character gets up where its ragdoll lies, not where its main body froze.
    if (_puppetPivot.IsMissing() || _physicBodyPivot.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _puppetPivot and _physicBodyPivot must be set");
    }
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
