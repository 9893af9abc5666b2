#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/BodyJumper.h"
#include "game/player/GroundChecker.h"
#include "game/player/JoystickMover.h"

namespace Rework {

/// Keyboard stand-in for the on-screen joystick in demo scenes: arrow keys (or WASD) feed the
/// mover as a stick, space jumps. Switches the mover and the jumper on when it starts.
class DemoPlayerInput : public engine::Component {
public:
    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<DemoPlayerInput>& t) {
        t.Field("_mover", &DemoPlayerInput::_mover)
            .Field("_jumper", &DemoPlayerInput::_jumper)
            .Field("_groundChecker", &DemoPlayerInput::_groundChecker);
    }

private:
    engine::Ref<JoystickMover> _mover;
    engine::Ref<BodyJumper> _jumper;
    engine::Ref<GroundChecker> _groundChecker;
};

}  // namespace Rework
