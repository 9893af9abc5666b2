#pragma once

#include "engine/anim/Animator.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/puppet/PuppetController.h"
#include "game/body/IRacerBody.h"
#include "game/frame/IFirstGenerationCharacter.h"
#include "game/hazards/IDamagable.h"
#include "game/legacy/characters/AvatarAnimationsEventListener.h"
#include "game/legacy/characters/RagdollBody.h"
#include "game/race/IRacer.h"

class FinishTrigger;
namespace Rework {
class WinnableCharacter;
}

/// The base of the first-generation characters: held idle until the start gate calls
/// EnableInGame, knocked over by hazards (limp puppet, thrown, lies `_delayTime` seconds, gets up,
/// immune for `_immortalityTime` seconds from the hit), switched to its win state when it enters
/// the finish first or later, and out of the race with its defeat animation as soon as any other
/// racer finishes; limp and out of the race when it falls off the course. Needs a physics puppet
/// among its children and a FinishTrigger in the loaded scenes.
class Character : public engine::Component,
                  public IRacer,
                  public Rework::IRacerBody,
                  public IFirstGenerationCharacter,
                  public IDamagable {
public:
    void Start() override;
    void OnDestroy() override;

    /// Lets the character run.
    void EnableInGame() override;
    /// Not supported for this character kind: throws engine::NotImplementedError.
    void DisableInGame() override;
    /// Victory state: held still, victory animation, own collider off, finish no longer heard.
    void Win() override;
    /// Another racer finished: held still, defeat animation, collider off, finish no longer heard.
    /// A pending get-up is cancelled in every case.
    virtual void OnCharacterFinished(ICharacter& character);
    /// Knock-down; ignored while immune.
    void OnActiveObstacleCollision(engine::Vector3 source, float force) final;
    /// The physics puppet's pin weight.
    void ChangePinWeight(float weight);

    /// The character's own object is its body.
    Rework::IRacerBody* Body() override { return this; }
    /// World position of the character's root.
    engine::Vector3 Position() const override { return GetTransform().Position(); }
    /// Nothing: the character heard the finish itself and took its defeat there.
    void LoseRace() override {}
    /// Out of the race for good: a pending get-up is cancelled, the character is held, its puppet
    /// goes limp, its collider turns off and it no longer hears the finish. Once only.
    void FallOff() override;
    bool RaceOver() const override { return _isWin || _isDefeated || _hasFallen; }
    bool HasFallen() const { return _hasFallen; }

    /// Whether the character is allowed to run.
    bool IsMoving() const { return _isMoving; }
    bool IsWin() const { return _isWin; }
    /// Knocked over and waiting to get up (limp puppet).
    bool IsLying() const { return _isLying; }
    float CurrentImmortalityTime() const { return _currentImmortalityTime; }
    engine::PuppetController* Puppet() const { return _puppetController; }

    static void Reflect(engine::TypeBuilder<Character>& type);

protected:
    /// true: the character may run; false: it is held. Base: nothing.
    virtual void MoveCharacter(bool) {}
    /// Puts the character's root where its ragdoll lies before it gets up. Base: nothing.
    virtual void CorrectionPosition() {}
    /// Where the limp ragdoll lies: the world position of its root body.
    engine::Vector3 RagdollPosition() const;
    void IdleStateListener(bool isIdle);
    void SetIsMoving(bool moving) { _isMoving = moving; }
    /// Counts the immortality down by one frame; the subclasses call it every frame.
    void CountDownImmortality(float deltaTime);
    engine::Animator& GetAnimator() const;

    float _currentImmortalityTime = 0;

private:
    void SetAnimatorStartSetting(bool isIdle, int runIndex, int getUpIndex);
    void ResetTriggers();
    void OnFinisher(Rework::WinnableCharacter& character);
    void StopGetUp();
    void DisableOwnCollider();
    void StopListeningToFinish();
    engine::Routine ReturnToMove();

    engine::Ref<RagdollBody> _ragdollBody;
    engine::Ref<engine::Animator> _animator;
    int _runIndex = 0;
    int _getUpIndex = 0;
    float _delayTime = 0;
    engine::Ref<AvatarAnimationsEventListener> _animationEventListener;
    int _immortalityTime = 0;
    engine::RoutineHandle _returnToMove;
    bool _isLying = false;
    engine::PuppetController* _puppetController = nullptr;
    bool _isWin = false;
    bool _isDefeated = false;
    bool _hasFallen = false;
    bool _isMoving = false;
    engine::Ref<FinishTrigger> _finishTrigger;
};
