#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/common/TwoValueVaribals.h"
#include "game/legacy/characters/Character.h"

/// The first-generation opponent: walks a navigation agent on its object to a point behind the
/// finish, shifted sideways by a random offset drawn from `_finishTargetRange`.
class Enemy : public Character {
public:
    void Start() override;
    void Update() override;

    /// Straight-line distance to the finish, metres.
    float DistanceToFinish() const;

    static void Reflect(engine::TypeBuilder<Enemy>& type);

protected:
    /// Only while the agent is enabled and on the navigation mesh: runs or holds the agent.
    void MoveCharacter(bool flag) override;
    void CorrectionPosition() override;

private:
    engine::Ref<engine::Transform> _finish;
    engine::Ref<engine::Transform> _avatarTransform;
    TwoValueVaribals _finishTargetRange;
    engine::NavMeshAgent* _agent = nullptr;
};
