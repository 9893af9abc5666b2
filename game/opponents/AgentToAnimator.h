#pragma once

#include "engine/core/Ref.h"
#include "game/frame/IToggleable.h"

namespace Rework {

class CharacterAnimator;
class NavMeshAgentMover;

/// Plays the run animation while the opponent's mover reports moving and idle while it reports
/// standing. Both parts belong to the same opponent; they are held weakly, so switching after
/// one of them was destroyed is safe.
class AgentToAnimator : public IToggleable {
public:
    AgentToAnimator(NavMeshAgentMover& navMeshAgentMover, CharacterAnimator& characterAnimator);
    /// Subscribes OnMoving to `Moving`, then OnNotMoving to `NotMoving`.
    void Enable() override;
    /// Removes the same two handlers.
    void Disable() override;

private:
    void OnMoving();
    void OnNotMoving();

    const engine::Ref<NavMeshAgentMover> _navMeshAgentMover;
    const engine::Ref<CharacterAnimator> _characterAnimator;
};

}  // namespace Rework
