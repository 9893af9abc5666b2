#include "game/opponents/GearBoostFromDistanceToPlayer.h"

#include <algorithm>

#include "engine/core/Errors.h"

namespace Rework {

float GearBoostFromDistanceToPlayer::BoostFactor(float lead, float minDistance, float maxDistance) {
    const float ahead = std::max(0.0f, lead);
    // Without a usable range the boost becomes a step at maxDistance. Otherwise it rises evenly:
    // with limits 5 and 15, a lead of 10 gives 0.5 and 20 gives 1.
    if (!(maxDistance > minDistance)) {
        return ahead >= maxDistance ? 1.0f : 0.0f;
    }
    return std::clamp((ahead - minDistance) / (maxDistance - minDistance), 0.0f, 1.0f);
}

void GearBoostFromDistanceToPlayer::SetPlayer(IRacerBody& player) {
    _player = engine::RefToInterface(&player);
    StartRoutine(UpdateBoost());
}

void GearBoostFromDistanceToPlayer::BoostOnce() {
    const IRacerBody* player = _player.Get();
    if (player == nullptr) {
        return;  // the player's body is gone: keep the last factor
    }
    if (!_movingPivot || !_agentGearBox) {
        throw engine::InvalidOperationError(Describe() + ": _movingPivot and _agentGearBox must be set");
    }
    const engine::Vector3 separation = player->Position() - _movingPivot->Position();
    // Only distance along _globalForward counts: with forward (0, 0, 1), a separation of (3, 0,
    // 10) is a lead of 10. A player behind gives a negative lead, which BoostFactor treats as 0.
    const float lead = engine::Vector3::Dot(_globalForward, separation);
    _agentGearBox->SetBoost(BoostFactor(lead, _minDistanceToPlayer, _maxDistanceToPlayer));
}

engine::Routine GearBoostFromDistanceToPlayer::UpdateBoost() {
    while (true) {
        BoostOnce();
        // Before the step moves the crowd, so that its speed is the one of this step's lead.
        co_await engine::NextPhysicsStep();
    }
}

}  // namespace Rework
