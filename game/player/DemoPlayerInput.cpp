/*
 * Polls the axes and the jump button each frame and passes them to whichever parts are set.
 */
#include "game/player/DemoPlayerInput.h"

#include "engine/input/Input.h"

namespace Rework {

void DemoPlayerInput::Start() {
    // Without a ground checker the jumper is not switched on here.
    if (_jumper && _groundChecker) {
        _jumper->Init(*_groundChecker);
        _jumper->Enable();
    }
    if (_mover) {
        _mover->Enable();
    }
}

void DemoPlayerInput::Update() {
    using engine::Input;
    if (_mover) {
        _mover->Input({Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")});
    }
    if (_jumper && Input::GetButtonDown("Jump")) {
        _jumper->Jump();
    }
}

}  // namespace Rework
