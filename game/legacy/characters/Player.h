#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/legacy/characters/Character.h"

class PlayerMove;

/// The first-generation player: a runner moved by PlayerMove on the same object. Plays the haptic
/// pulses of its race (light impact when a fruit bomb hits it, success on a win, failure when
/// another racer finishes or it falls off the course).
class Player : public Character {
public:
    /// Raised by Win(), before the success pulse and the victory animation.
    engine::Event<> Wined;
    /// Raised when another racer finished, after the failure pulse.
    engine::Event<> Losing;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void Win() override;
    void OnCharacterFinished(ICharacter& character) override;
    /// A fall off the course loses the race: failure pulse and Losing, unless the race was over.
    void FallOff() override;

    static void Reflect(engine::TypeBuilder<Player>& type) {
        type.Base<Character>()
            .Field("_isTest", &Player::_isTest)
            .Field("_avatarTransform", &Player::_avatarTransform);
    }

protected:
    void MoveCharacter(bool flag) override { SetIsMoving(flag); }
    void CorrectionPosition() override;

private:
    void GameOver();

    /// The ground searches of the get-up start this far above the root and the ragdoll and reach
    /// this far down, metres.
    static constexpr float GroundSearchLift = 0.5f;
    static constexpr float GroundSearchDepth = 10;

    bool _isTest = false;
    engine::Ref<engine::Transform> _avatarTransform;
    PlayerMove* _mover = nullptr;
};
