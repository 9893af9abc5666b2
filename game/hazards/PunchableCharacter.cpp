#include "game/hazards/PunchableCharacter.h"

#include "engine/core/Errors.h"
#include "engine/core/Time.h"
#include "game/body/CharacterAnimationEvents.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "game/race/WinnableCharacter.h"
#include "game/sound/GameSounds.h"

namespace Rework {

void PunchableCharacter::Init(IToggleable& characterMover, CharacterPuppet& characterPuppet,
                              IToggleable& characterPhysics, CharacterAnimator& characterAnimator,
                              CharacterRagdoll& characterRagdoll, WinnableCharacter& winnableCharacter) {
    _characterMover = &characterMover;
    _characterPuppet = &characterPuppet;
    _characterPhysics = &characterPhysics;
    _carriedBody = dynamic_cast<CharacterPhysics*>(&characterPhysics);
    _characterAnimator = &characterAnimator;
    _characterRagdoll = &characterRagdoll;
    _winnableCharacter = &winnableCharacter;
    if (CharacterAnimationEvents* events = characterAnimator.Events()) {
        events->GetUp.Add(this, &PunchableCharacter::OnGetUp);
        _subscribedEvents = engine::Ref<CharacterAnimationEvents>(events);
    }
    _reactOnGetUp = false;
    _immortal = false;
}

void PunchableCharacter::OnDestroy() {
    if (CharacterAnimationEvents* events = _subscribedEvents.Get()) {
        events->GetUp.Remove(this, &PunchableCharacter::OnGetUp);
    }
}

void PunchableCharacter::OnActiveObstacleCollision(engine::Vector3 source, float force) {
    if (_immortal) {
        return;
    }
    if (_characterPhysics == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": Init has not run (no composition root?)");
    }
    _immortal = true;
    _characterPhysics->Disable();
    _characterMover->Disable();
    _characterAnimator->PlayFall();
    _characterPuppet->Dead();
    _characterRagdoll->Punch(source, force);
    GameSounds::PlayAt(SoundCue::KnockDown, GetTransform().Position());
    _reactOnGetUp = true;
    StartRoutine(ReturnToMove());
    Punched.Raise();
}

engine::Routine PunchableCharacter::ReturnToMove() {
    co_await engine::Seconds(_timeToBackUp);
    if (!_characterPuppet->RagdollOverGround()) {
        // Thrown off the course: the ragdoll falls on, carrying the main body so that the fall
        // volume (and the camera that follows the body) sees the character go. A ragdoll that
        // stops sinking lies on something after all (a ledge, a stand) and gets up there.
        if (_carriedBody != nullptr) {
            _carriedBody->Carry();
        }
        float lastHeight = _characterRagdoll->Root().Position().y;
        double sinkingAt = engine::Time::GameTime();
        while (!_characterPuppet->RagdollOverGround() &&
               engine::Time::GameTime() - sinkingAt < RestingSeconds) {
            if (_winnableCharacter->Fell()) {
                co_return;  // the fall volume took it: it stays limp (carried down until then,
                            // also when the race ended meanwhile)
            }
            _characterPuppet->CarryPhysicalBody();
            co_await engine::NextPhysicsStep();
            const float height = _characterRagdoll->Root().Position().y;
            if (lastHeight - height > RestingDrop) {
                sinkingAt = engine::Time::GameTime();
                lastHeight = height;
            }
        }
        _characterPhysics->Disable();  // frozen for the get-up, as after any hit
    }
    _characterPuppet->Alive();
    _characterAnimator->PlayGetUp();
    GameSounds::PlayAt(SoundCue::GetUp, GetTransform().Position(), 0.7f);
    _characterRagdoll->DisableDetectCollisions();
}

void PunchableCharacter::OnGetUp() {
    if (!_reactOnGetUp) {
        return;
    }
    _reactOnGetUp = false;
    if (_winnableCharacter->TriggeredOnce()) {
        return;  // the race ended while it lay: it stays down, and immune
    }
    _characterPhysics->Enable();
    _characterMover->Enable();
    _characterRagdoll->EnableDetectCollisions();
    StartRoutine(ImmortalityTimer());
}

engine::Routine PunchableCharacter::ImmortalityTimer() {
    co_await engine::Seconds(_immortalityTime);
    _immortal = false;
}

}  // namespace Rework
