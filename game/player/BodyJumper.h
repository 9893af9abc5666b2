#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/IToggleable.h"
#include "game/player/GroundChecker.h"
#include "game/player/IJumper.h"

namespace Rework {

/// Makes the player's body jump: an instant upward velocity change, allowed only while switched
/// on, on ground and not already jumping. The jump ends in the first physics step that finds
/// ground again while the body no longer rises, whether or not the jumper is still on.
class BodyJumper : public engine::Component, public IJumper, public IToggleable {
public:
    engine::Event<>& Jumped() override { return _jumped; }
    engine::Event<>& Landed() override { return _landed; }
    /// The ground source; call before the first physics step.
    void Init(GroundChecker& groundChecker);
    void Jump() override;
    /// Allows jumps; a jump in progress is not affected.
    void Enable() override { _canJump = true; }
    void Disable() override { _canJump = false; }
    bool InJump() const { return _inJump; }

    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<BodyJumper>& t) {
        t.Field("_movingBody", &BodyJumper::_movingBody).Field("_jumpForce", &BodyJumper::_jumpForce);
    }

private:
    engine::Ref<engine::Rigidbody> _movingBody;
    /// Upward velocity added by a jump, metres per second.
    float _jumpForce = 10;
    engine::Ref<GroundChecker> _groundChecker;
    bool _inJump = false;
    bool _canJump = false;

    engine::Event<> _jumped;
    engine::Event<> _landed;
};

}  // namespace Rework
