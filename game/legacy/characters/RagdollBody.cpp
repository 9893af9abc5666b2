/*
 * Collects the rigidbodies under the ragdoll's root once, in Awake, and throws them all together
 * when the character is hit. Punch relies on that list, so bodies added later are not thrown.
 */
#include "game/legacy/characters/RagdollBody.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"

void RagdollBody::Awake() {
    _rigidbodies.clear();
    if (_ragdollRoot.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _ragdollRoot is not set");
    }
    for (engine::Rigidbody* body :
         _ragdollRoot->GetGameObject().GetComponentsInChildren<engine::Rigidbody>()) {
        _rigidbodies.emplace_back(body);
    }
}

engine::Vector3 RagdollBody::RootPosition() const {
    if (_ragdollRoot.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _ragdollRoot is not set");
    }
    return _ragdollRoot->Position();
}

void RagdollBody::Punch(engine::Vector3 source, float force) {
    if (_ragdollRoot.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _ragdollRoot is not set");
    }
    // Points from the hit towards the root and is shared by all bodies: source (0,0,0), root
    // (3,0,4) and force 10 give (6,0,8) for each.
    const engine::Vector3 direction = (_ragdollRoot->Position() - source).Normalized();
    for (const engine::Ref<engine::Rigidbody>& body : _rigidbodies) {
        // A body destroyed since Awake is skipped.
        if (body) {
            body->AddForceAtPosition(direction * force, source, engine::ForceMode::VelocityChange);
        }
    }
}
