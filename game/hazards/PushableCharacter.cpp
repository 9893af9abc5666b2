/*
 * Turns a contact between two characters into one push for each. Whichever side gets the collision
 * callback pushes both, and the `_pushed` flag makes a second callback for the same contact
 * harmless. A push starts a timer that clears the flag and, if moving was disabled, gives it back.
 * Init has to come first, since contacts are ignored until both sides have their physics.
 */
#include "game/hazards/PushableCharacter.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterPhysics.h"

namespace Rework {

void PushableCharacter::Init(IToggleable& characterMover, CharacterPuppet& characterPuppet,
                             CharacterPhysics& characterPhysics, CharacterAnimator& characterAnimator,
                             CharacterRagdoll& characterRagdoll) {
    _characterMover = &characterMover;
    _characterPuppet = &characterPuppet;
    _characterPhysics = &characterPhysics;
    _characterAnimator = &characterAnimator;
    _characterRagdoll = &characterRagdoll;
}

engine::Vector3 PushableCharacter::Position() const {
    return _characterPhysics->Position();
}

void PushableCharacter::OnCollisionEnter(const engine::Collision& collision) {
    // The body's object is preferred because the touched collider may sit on a child of the
    // character.
    engine::GameObject* other =
        collision.rigidbody != nullptr ? &collision.rigidbody->GetGameObject() : collision.gameObject;
    PushableCharacter* pushable = other != nullptr ? other->GetComponent<PushableCharacter>() : nullptr;
    if (pushable == nullptr || pushable == this || _characterPhysics == nullptr ||
        pushable->_characterPhysics == nullptr) {
        return;
    }
    pushable->Push(_characterPhysics->Position());
    Push(pushable->Position());
}

void PushableCharacter::Push(engine::Vector3 pushablePosition) {
    if (_pushed) {
        return;
    }
    _pushed = true;
    if (_disableMovingOnPush) {
        _characterMover->Disable();
        _characterAnimator->PlayStun();
    }
    // Height is dropped so that a push never lifts: at (3, 1, 0), pushed from (1, 0, 0), the
    // direction is (2, 0, 0), normalized to (1, 0, 0) before scaling.
    engine::Vector3 away = Position() - pushablePosition;
    away.y = 0;
    _characterPhysics->Rigidbody()->AddForce(away.Normalized() * _pushForce,
                                             engine::ForceMode::VelocityChange);
    StartRoutine(PushTimer());
    Pushed.Raise();
}

engine::Routine PushableCharacter::PushTimer() {
    co_await engine::Seconds(_pushTime);
    _pushed = false;
    if (_disableMovingOnPush) {
        _characterMover->Enable();
        _characterAnimator->StopStun();
    }
}

}  // namespace Rework
