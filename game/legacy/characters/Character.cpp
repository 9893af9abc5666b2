/*
 * Carries a first-generation racer through idling, running, lying, getting up and the end of its
 * race as winner, loser or faller. A hit makes the puppet limp and starts a routine that stands it
 * up after a delay; running resumes when the get-up clip raises its event, so the animation is
 * part of the control flow. This base decides when to run or hold, and subclasses carry that out
 * in MoveCharacter and CorrectionPosition. The handle of the pending get-up is shared state: a new
 * hit, a finish or a fall cancels it first.
 */
#include "game/legacy/characters/Character.h"

#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/legacy/characters/AnimationParameters.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinnableCharacter.h"

void Character::Start() {
    _puppetController = GetGameObject().GetComponentInChildren<engine::PuppetController>(true);
    if (_puppetController == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": no physics puppet among its children");
    }
    engine::Log::Info(Describe() + ": puppet pin weight " + std::to_string(_puppetController->PinWeight()));
    // Passing -1 for both indexes selects the serialized _runIndex and _getUpIndex.
    SetAnimatorStartSetting(true, -1, -1);
    if (AvatarAnimationsEventListener* listener = _animationEventListener.Get()) {
        listener->GetUpped.Add(this, &Character::ResetTriggers);
    }
    auto triggers = GetGameObject().GetScene()->GetEngine().Scenes().FindAll<FinishTrigger>();
    if (triggers.empty()) {
        throw engine::InvalidOperationError(Describe() + ": no FinishTrigger in the loaded scenes");
    }
    // The first trigger found is the one heard; further ones in the loaded scenes are ignored.
    _finishTrigger = engine::Ref<FinishTrigger>(triggers.front());
    // Both subscriptions end in OnCharacterFinished, this one by way of OnFinisher, because the
    // two events carry different racer types.
    _finishTrigger->CharacterFinished.Add(this, &Character::OnFinisher);
    _finishTrigger->FirstGenerationFinished.Add(this, &Character::OnCharacterFinished);
}

void Character::OnDestroy() {
    if (AvatarAnimationsEventListener* listener = _animationEventListener.Get()) {
        listener->GetUpped.Remove(this, &Character::ResetTriggers);
    }
    StopListeningToFinish();
}

void Character::Reflect(engine::TypeBuilder<Character>& type) {
    type.Field("_ragdollBody", &Character::_ragdollBody)
        .Field("_animator", &Character::_animator)
        .Field("_runIndex", &Character::_runIndex)
        .Field("_getUpIndex", &Character::_getUpIndex)
        .Field("_delayTime", &Character::_delayTime)
        .Field("_animationEventListener", &Character::_animationEventListener)
        .Field("_immortalityTime", &Character::_immortalityTime);
}

engine::Animator& Character::GetAnimator() const {
    if (_animator.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _animator is not set");
    }
    return *_animator;
}

// A negative index means "use the serialized one": with _runIndex 2, passing -1 sets 2 and passing
// 0 sets 0.
void Character::SetAnimatorStartSetting(bool isIdle, int runIndex, int getUpIndex) {
    engine::Animator& animator = GetAnimator();
    animator.SetBool(AnimationParameters::IsIdle, isIdle);
    animator.SetInteger(AnimationParameters::RunIndex, runIndex < 0 ? _runIndex : runIndex);
    animator.SetInteger(AnimationParameters::GetUpIndex, getUpIndex < 0 ? _getUpIndex : getUpIndex);
}

void Character::EnableInGame() {
    MoveCharacter(true);
}

void Character::DisableInGame() {
    throw engine::NotImplementedError(Describe() +
                                      ": a first-generation character cannot be stopped by the gate");
}

void Character::Win() {
    _isWin = true;
    MoveCharacter(false);
    GetAnimator().Play(AnimationParameters::VictoryAnimation);
    DisableOwnCollider();
    // A winner stays one: no pending get-up lets it run on, no later finisher defeats it.
    StopGetUp();
    StopListeningToFinish();
}

void Character::OnFinisher(Rework::WinnableCharacter& character) {
    OnCharacterFinished(character);
}

void Character::OnCharacterFinished(ICharacter& character) {
    // Cancelled before the identity test, so the finisher itself loses its pending get-up too; its
    // victory state is set by Win, not here.
    StopGetUp();
    if (&character == static_cast<ICharacter*>(this)) {
        return;
    }
    _isDefeated = true;
    MoveCharacter(false);
    GetAnimator().Play(AnimationParameters::DefeatStart);
    DisableOwnCollider();
    StopListeningToFinish();
}

void Character::FallOff() {
    // A second fall must not repeat the steps below, while a racer that has already won or lost
    // still goes limp here.
    if (_hasFallen) {
        return;
    }
    _hasFallen = true;
    StopGetUp();
    // The cancelled routine would have cleared this flag, so it is cleared here; otherwise IsLying
    // would stay true for good.
    _isLying = false;
    MoveCharacter(false);
    if (_puppetController != nullptr) {
        _puppetController->SetState(engine::PuppetState::Dead);
    }
    DisableOwnCollider();
    StopListeningToFinish();
}

// Immunity runs from the hit, not from the get-up. With _immortalityTime 3 and _delayTime 1, a hit
// at 0 s starts the get-up at 1 s and the next hit counts from about 3 s. If the immunity is
// shorter than the delay, a lying character can be hit again and its lying time starts over.
void Character::OnActiveObstacleCollision(engine::Vector3 source, float force) {
    if (_currentImmortalityTime > 0) {
        return;
    }
    // Without this, the routine of an earlier hit would stand the character up before the new
    // delay has passed.
    StopGetUp();
    _currentImmortalityTime = static_cast<float>(_immortalityTime);
    GetAnimator().SetBool(AnimationParameters::IsFall, true);
    MoveCharacter(false);
    if (_puppetController != nullptr) {
        _puppetController->SetState(engine::PuppetState::Dead);
    }
    if (_ragdollBody.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _ragdollBody is not set");
    }
    _ragdollBody->Punch(source, force);
    _isLying = true;
    _returnToMove = StartRoutine(ReturnToMove());
}

// Does not let the character run by itself: it triggers the get-up clip, and ResetTriggers calls
// MoveCharacter(true) at that clip's end event.
engine::Routine Character::ReturnToMove() {
    co_await engine::Seconds(_delayTime);
    // The root moves to the ragdoll while the puppet is still limp, so the character rises where
    // it lies and not where it was hit.
    CorrectionPosition();
    if (_puppetController != nullptr) {
        _puppetController->SetState(engine::PuppetState::Alive);
    }
    _isLying = false;
    engine::Animator& animator = GetAnimator();
    animator.SetBool(AnimationParameters::IsFall, false);
    animator.SetTrigger(AnimationParameters::GetUp);
}

engine::Vector3 Character::RagdollPosition() const {
    if (_ragdollBody.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _ragdollBody is not set");
    }
    return _ragdollBody->RootPosition();
}

void Character::ResetTriggers() {
    // Clears a GetUp trigger that is still set, so that it cannot start the get-up clip a second
    // time.
    GetAnimator().ResetTrigger(AnimationParameters::GetUp);
    MoveCharacter(true);
}

void Character::ChangePinWeight(float weight) {
    if (_puppetController != nullptr) {
        _puppetController->SetPinWeight(weight);
    }
}

void Character::IdleStateListener(bool isIdle) {
    GetAnimator().SetBool(AnimationParameters::IsIdle, isIdle);
}

void Character::CountDownImmortality(float deltaTime) {
    // The last step may end below zero: 0.01 s left minus a 0.02 s frame gives -0.01. That is why
    // immunity is tested with > 0, never with equality.
    if (_currentImmortalityTime > 0) {
        _currentImmortalityTime -= deltaTime;
    }
}

void Character::StopGetUp() {
    StopRoutine(_returnToMove);
    _returnToMove = {};
}

void Character::DisableOwnCollider() {
    if (auto* collider = GetComponent<engine::Collider>()) {
        collider->SetEnabled(false);
    }
}

// May be called repeatedly: after the first call the reference is empty and nothing is removed, so
// OnDestroy can follow a win, a defeat or a fall.
void Character::StopListeningToFinish() {
    if (FinishTrigger* trigger = _finishTrigger.Get()) {
        trigger->CharacterFinished.Remove(this, &Character::OnFinisher);
        trigger->FirstGenerationFinished.Remove(this, &Character::OnCharacterFinished);
    }
    _finishTrigger.Reset();
}
