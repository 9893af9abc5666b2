#pragma once

#include "engine/assets/LayerMask.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Rework {

/// Tells whether a character stands on ground: once per physics step (bodies move only there) it
/// tests a small sphere at the character's feet against the ground layers and reports the changes.
/// Per step rather than per frame, so that a slow frame does not leave a character that ran off
/// an edge standing on ground, able to jump, for longer than a quick frame would.
class GroundChecker : public engine::Component {
public:
    /// The result of the last test; false until the first physics step finds ground.
    bool OnGround() const { return _onGround; }
    engine::Event<> LeftGround;
    engine::Event<> StandOnGround;

    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<GroundChecker>& t) {
        t.Field("_characterPivot", &GroundChecker::_characterPivot)
            .Field("_groundMask", &GroundChecker::_groundMask)
            .Field("_distanceToGround", &GroundChecker::_distanceToGround);
    }

private:
    engine::Ref<engine::Transform> _characterPivot;
    engine::LayerMask _groundMask;
    /// Radius of the test sphere, metres.
    float _distanceToGround = 0.2f;
    bool _onGround = false;
};

}  // namespace Rework
