/*
 * Adds haptic pulses and events to the race outcomes, then hands each one to Character, which does
 * the actual state change. Every frame it also passes the mover's idle flag to the animation.
 */
#include "game/legacy/characters/Player.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/platform/Haptics.h"
#include "game/hazards/FruitBomb.h"
#include "game/legacy/runner/PlayerMove.h"

void Player::Start() {
    _mover = GetComponent<PlayerMove>();
    if (_mover == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": no PlayerMove on its object");
    }
    SetIsMoving(_isTest);
    Character::Start();
}

void Player::Update() {
    if (_mover != nullptr) {
        IdleStateListener(_mover->IsIdle());
    }
    CountDownImmortality(engine::Time::DeltaTime());
}

// The light pulse for a fruit-bomb hit is played here, on the player's side of the contact, and
// nowhere else, so one hit gives one pulse.
void Player::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject != nullptr && collision.gameObject->GetComponent<FruitBomb>() != nullptr) {
        engine::Haptics::LightImpact();
    }
}

void Player::GameOver() {
    engine::Haptics::Failure();
    Losing.Raise();
}

void Player::Win() {
    Wined.Raise();
    engine::Haptics::Success();
    Character::Win();
}

void Player::OnCharacterFinished(ICharacter& character) {
    // The player's own finish can arrive here too; comparing addresses through the ICharacter base
    // keeps it from counting as a loss.
    if (&character != static_cast<ICharacter*>(this)) {
        GameOver();
    }
    Character::OnCharacterFinished(character);
}

void Player::FallOff() {
    // Read before the base call, which itself ends the race; a fall after a win or a defeat
    // therefore raises no second outcome.
    if (!RaceOver()) {
        GameOver();
    }
    Character::FallOff();
}

void Player::CorrectionPosition() {
    if (engine::Transform* avatar = _avatarTransform.Get()) {
        // The root must take the model's world position first, because clearing the local offset
        // beforehand would lose the place where the model lies.
        GetTransform().SetPosition(avatar->Position());
        avatar->SetLocalPosition(engine::Vector3::Zero());
    }
}
