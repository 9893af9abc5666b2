/*
 * Combines two event sources, the ground checker and the mover, into starting and stopping one
 * footstep effect. The ground events keep _inJump up to date, and the movement events consult it
 * before playing steps. Enable and Disable must be paired, since Enable does not check whether the
 * handlers are already attached.
 */
#include "game/opponents/AgentMoverToEffect.h"

#include "game/body/CharacterEffects.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "game/opponents/detail/LiveTarget.h"
#include "game/player/GroundChecker.h"

namespace Rework {

namespace {
constexpr const char* Name = "AgentMoverToEffect";
}

AgentMoverToEffect::AgentMoverToEffect(NavMeshAgentMover& agentMover, GroundChecker& groundChecker,
                                       CharacterEffects& characterEffects)
    : _agentMover(&agentMover), _groundChecker(&groundChecker), _characterEffects(&characterEffects) {}

void AgentMoverToEffect::Enable() {
    // A destroyed source reports nothing any more: there is nothing to listen to.
    if (GroundChecker* groundChecker = _groundChecker.Get()) {
        groundChecker->LeftGround.Add(this, &AgentMoverToEffect::OnJumped);
        groundChecker->StandOnGround.Add(this, &AgentMoverToEffect::OnLanded);
    }
    if (NavMeshAgentMover* mover = _agentMover.Get()) {
        mover->Moving.Add(this, &AgentMoverToEffect::OnMoving);
        mover->NotMoving.Add(this, &AgentMoverToEffect::OnNotMoving);
    }
}

void AgentMoverToEffect::Disable() {
    // Each source is tested separately, so losing one does not keep the handlers on the other from
    // being removed.
    if (GroundChecker* groundChecker = _groundChecker.Get()) {
        groundChecker->LeftGround.Remove(this, &AgentMoverToEffect::OnJumped);
        groundChecker->StandOnGround.Remove(this, &AgentMoverToEffect::OnLanded);
    }
    if (NavMeshAgentMover* mover = _agentMover.Get()) {
        mover->Moving.Remove(this, &AgentMoverToEffect::OnMoving);
        mover->NotMoving.Remove(this, &AgentMoverToEffect::OnNotMoving);
    }
}

void AgentMoverToEffect::OnJumped() {
    // The mover may go on reporting Moving in the air; without the flag the next report would
    // start the steps again.
    _inJump = true;
    Effects().StopSteps();
}

void AgentMoverToEffect::OnLanded() {
    // The steps resume with the next Moving report.
    _inJump = false;
}

void AgentMoverToEffect::OnMoving() {
    if (!_inJump) {
        Effects().PlaySteps();
    }
}

void AgentMoverToEffect::OnNotMoving() {
    // No check of _inJump is needed, as standing still ends the steps both in the air and on the
    // ground.
    Effects().StopSteps();
}

CharacterEffects& AgentMoverToEffect::Effects() const {
    // Looked up again on each use, because the weakly held effects can be destroyed between two
    // reports.
    return detail::LiveTarget(_characterEffects, Name, "the character effects");
}

}  // namespace Rework
