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

void CharacterPuppet::RequirePivots() const {
    if (_puppetPivot.IsMissing() || _physicBodyPivot.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _puppetPivot and _physicBodyPivot must be set");
    }
}

bool CharacterPuppet::FindGround(engine::RaycastHit& hit) const {
    RequirePivots();
    return engine::Physics::Raycast(_puppetPivot->Position(), engine::Vector3::Down(), &hit,
                                    _raycastMaxDistance, _groundLayer);
}

void CharacterPuppet::SynchronizePhysicalBody() {
    // The character gets up where its ragdoll lies, not where its main body froze.
    engine::RaycastHit hit;
    if (FindGround(hit)) {
        _physicBodyPivot->SetPosition(hit.point);
    } else {
        _physicBodyPivot->SetPosition(_puppetPivot->Position());
    }
}

bool CharacterPuppet::RagdollOverGround() const {
    // As wide as a racer's body: a ragdoll whose hips lie just past an edge still gets up on it.
    RequirePivots();
    // The sweep starts one radius higher, clear of the deck the ragdoll lies on.
    const engine::Vector3 from = _puppetPivot->Position() + engine::Vector3(0, StandRadius, 0);
    return engine::Physics::SphereCast(from, StandRadius, engine::Vector3::Down(), nullptr,
                                       _raycastMaxDistance + StandRadius, _groundLayer);
}

void CharacterPuppet::CarryPhysicalBody() {
    RequirePivots();
    _physicBodyPivot->SetPosition(_puppetPivot->Position());
}

void CharacterPuppet::Configure(engine::PuppetController& controller, engine::Transform& puppetPivot,
                                engine::Transform& physicBodyPivot, engine::LayerMask groundLayer) {
    _puppetController = engine::Ref<engine::PuppetController>(&controller);
    _puppetPivot = engine::Ref<engine::Transform>(&puppetPivot, &puppetPivot.GetGameObject());
    _physicBodyPivot = engine::Ref<engine::Transform>(&physicBodyPivot, &physicBodyPivot.GetGameObject());
    _groundLayer = groundLayer;
}

}  // namespace Rework
