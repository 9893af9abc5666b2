#include "game/legacy/characters/Player.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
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
    // The model never follows the ragdoll, so the root goes where the ragdoll lies: its height
    // above the ground kept, onto the ground under the ragdoll (or level, with no ground found).
    const engine::Vector3 root = GetTransform().Position();
    const engine::Vector3 lies = RagdollPosition();
    engine::Vector3 up{lies.x, root.y, lies.z};
    const engine::LayerMask ground = _mover != nullptr ? _mover->GroundMask() : engine::LayerMask{};
    engine::RaycastHit underRoot;
    engine::RaycastHit underRagdoll;
    const engine::Vector3 lift(0, GroundSearchLift, 0);
    if (engine::Physics::Raycast(root + lift, engine::Vector3::Down(), &underRoot, GroundSearchDepth,
                                 ground) &&
        engine::Physics::Raycast(lies + lift, engine::Vector3::Down(), &underRagdoll, GroundSearchDepth,
                                 ground)) {
        up.y = root.y + underRagdoll.point.y - underRoot.point.y;
    }
    GetTransform().SetPosition(up);
    if (engine::Transform* avatar = _avatarTransform.Get()) {
        avatar->SetLocalPosition(engine::Vector3::Zero());
    }
}
