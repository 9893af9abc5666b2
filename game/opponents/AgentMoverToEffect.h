#pragma once

#include "engine/core/Ref.h"
#include "game/frame/IToggleable.h"

namespace Rework {

class CharacterEffects;
class GroundChecker;
class NavMeshAgentMover;

/// Runs the footstep effect while the opponent moves on the ground: leaving the ground stops the
/// steps, and `Moving` reports restart them only after landing. The parts are held weakly.
class AgentMoverToEffect : public IToggleable {
public:
    AgentMoverToEffect(NavMeshAgentMover& agentMover, GroundChecker& groundChecker,
                       CharacterEffects& characterEffects);
    /// Subscribes, in order: OnJumped to `LeftGround`, OnLanded to `StandOnGround`, OnMoving to
    /// `Moving`, OnNotMoving to `NotMoving`.
    void Enable() override;
    /// Removes the same four handlers. The in-air flag is kept.
    void Disable() override;

    /// The opponent left the ground and has not landed since; false at construction.
    bool InJump() const { return _inJump; }

private:
    void OnJumped();
    void OnLanded();
    void OnMoving();
    void OnNotMoving();
    CharacterEffects& Effects() const;

    const engine::Ref<NavMeshAgentMover> _agentMover;
    const engine::Ref<GroundChecker> _groundChecker;
    const engine::Ref<CharacterEffects> _characterEffects;
    bool _inJump = false;
};

}  // namespace Rework
