#include "game/opponents/AgentToAnimator.h"

#include "game/body/CharacterAnimator.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "game/opponents/detail/LiveTarget.h"

namespace Rework {

AgentToAnimator::AgentToAnimator(NavMeshAgentMover& navMeshAgentMover, CharacterAnimator& characterAnimator)
    : _navMeshAgentMover(&navMeshAgentMover), _characterAnimator(&characterAnimator) {}

void AgentToAnimator::Enable() {
    // A destroyed mover reports nothing any more: there is nothing to listen to.
    if (NavMeshAgentMover* mover = _navMeshAgentMover.Get()) {
        mover->Moving.Add(this, &AgentToAnimator::OnMoving);
        mover->NotMoving.Add(this, &AgentToAnimator::OnNotMoving);
    }
}

void AgentToAnimator::Disable() {
    if (NavMeshAgentMover* mover = _navMeshAgentMover.Get()) {
        mover->Moving.Remove(this, &AgentToAnimator::OnMoving);
        mover->NotMoving.Remove(this, &AgentToAnimator::OnNotMoving);
    }
}

void AgentToAnimator::OnMoving() {
    detail::LiveTarget(_characterAnimator, "AgentToAnimator", "the character animator").PlayRun();
}

void AgentToAnimator::OnNotMoving() {
    detail::LiveTarget(_characterAnimator, "AgentToAnimator", "the character animator").PlayIdle();
}

}  // namespace Rework
