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

// The mover reports every frame; writing the value the animator already holds changes nothing
// its state machine reads, so only changes are written. The animator is asked, not a copy kept:
// others (getting up) write the same parameter.
void AgentToAnimator::OnMoving() {
    CharacterAnimator& animator =
        detail::LiveTarget(_characterAnimator, "AgentToAnimator", "the character animator");
    if (animator.IsIdle()) {
        animator.PlayRun();
    }
}

void AgentToAnimator::OnNotMoving() {
    CharacterAnimator& animator =
        detail::LiveTarget(_characterAnimator, "AgentToAnimator", "the character animator");
    if (!animator.IsIdle()) {
        animator.PlayIdle();
    }
}

}  // namespace Rework
