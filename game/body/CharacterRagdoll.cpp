/*
 * Keeps references to the rigidbodies under one root body, and throws them or switches their
 * collisions together. Gather fills the list, from Awake when the root is already set or from
 * Configure when it is set in code; until then the loops have nothing to visit. Punch and Root
 * need the root itself and throw without it.
 */
#include "game/body/CharacterRagdoll.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"

namespace Rework {

void CharacterRagdoll::Awake() {
    // Without a root the list stays empty until Configure sets one.
    if (_ragdollRoot) {
        Gather();
    }
}

void CharacterRagdoll::Configure(engine::Rigidbody& root) {
    _ragdollRoot = engine::Ref<engine::Rigidbody>(&root);
    Gather();
}

// Clearing first lets Configure run after Awake without listing a body twice.
void CharacterRagdoll::Gather() {
    // Depth first, the root's own bodies first; inactive objects are skipped.
    _rigidbodies.clear();
    for (engine::Rigidbody* body :
         _ragdollRoot->GetGameObject().GetComponentsInChildren<engine::Rigidbody>()) {
        _rigidbodies.emplace_back(body);
    }
}

engine::Transform& CharacterRagdoll::Root() const {
    if (_ragdollRoot.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _ragdollRoot is not set");
    }
    return _ragdollRoot->GetTransform();
}

std::vector<engine::Rigidbody*> CharacterRagdoll::Rigidbodies() const {
    std::vector<engine::Rigidbody*> live;
    for (const engine::Ref<engine::Rigidbody>& body : _rigidbodies) {
        if (body) {
            live.push_back(body.Get());
        }
    }
    return live;
}

void CharacterRagdoll::Punch(engine::Vector3 source, float force) {
    if (_ragdollRoot.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _ragdollRoot is not set");
    }
    // One direction, taken from the root, serves all bodies, so the ragdoll flies as a whole. Root
    // (3, 1, 4) and source (0, 0, 0) give away (3, 0, 4); with force 10 the kick is (6, 0, 8).
    engine::Vector3 away = _ragdollRoot->Position() - source;
    away.y = 0;
    // Normalized() gives zero below the engine's threshold: straight above or below throws nothing.
    const engine::Vector3 kick = away.Normalized() * force;
    ForEachBody([&](engine::Rigidbody& body) {
        engine::Vector3 velocity = body.Velocity();
        velocity.y = 0;
        body.SetVelocity(velocity);
        body.AddForceAtPosition(kick, source, engine::ForceMode::VelocityChange);
    });
}

void CharacterRagdoll::EnableDetectCollisions() {
    ForEachBody([](engine::Rigidbody& body) { body.SetDetectCollisions(true); });
}

void CharacterRagdoll::DisableDetectCollisions() {
    ForEachBody([](engine::Rigidbody& body) { body.SetDetectCollisions(false); });
}

}  // namespace Rework
