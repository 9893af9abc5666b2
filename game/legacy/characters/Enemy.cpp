/*
 * Drives an opponent with a navigation agent whose destination is chosen once, in Start; from then
 * on running and holding just toggle the agent's stopped flag. The base class calls MoveCharacter
 * and CorrectionPosition at the gate, on hits and at the race's end. Update only counts the
 * immunity down.
 */
#include "game/legacy/characters/Enemy.h"

#include "engine/core/Errors.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/hazards/TwoValueVaribalsField.h"

void Enemy::Start() {
    _agent = GetComponent<engine::NavMeshAgent>();
    if (_agent == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": no NavMeshAgent on its object");
    }
    if (_finish.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _finish is not set");
    }
    engine::Vector3 destination = _finish->Position();
    // Only world x is shifted: a finish at x 10 with a range of -2 to 2 gives a target x between 8
    // and 12.
    destination.x += engine::Random::Range(_finishTargetRange.X(), _finishTargetRange.Y());
    _agent->SetDestination(destination);
    // The agent is held as soon as it has a path, so it waits until EnableInGame.
    _agent->SetStopped(true);
    Character::Start();
}

void Enemy::Update() {
    CountDownImmortality(engine::Time::DeltaTime());
}

float Enemy::DistanceToFinish() const {
    // Without a finish the distance reads as 0, the same as standing on it.
    return _finish ? engine::Vector3::Distance(GetTransform().Position(), _finish->Position()) : 0.0f;
}

void Enemy::MoveCharacter(bool flag) {
    if (_agent == nullptr || !_agent->IsActiveAndEnabled() || !_agent->IsOnNavMesh()) {
        return;
    }
    _agent->SetStopped(!flag);
    IdleStateListener(!flag);
}

void Enemy::CorrectionPosition() {
    // The agent goes onto the navigation mesh where the ragdoll lies (it stays put when the mesh
    // is out of reach there), then the model is reset under it.
    if (_agent != nullptr && _agent->IsActiveAndEnabled() && _agent->IsOnNavMesh()) {
        _agent->Warp(RagdollPosition());
    }
    if (engine::Transform* avatar = _avatarTransform.Get()) {
        avatar->SetRotation(engine::Quaternion::Identity());
        avatar->SetLocalPosition(engine::Vector3::Zero());
    }
}

void Enemy::Reflect(engine::TypeBuilder<Enemy>& type) {
    type.Base<Character>()
        .Field("_finish", &Enemy::_finish)
        .Field("_avatarTransform", &Enemy::_avatarTransform)
        .Field("_finishTargetRange", &Enemy::_finishTargetRange);
}
