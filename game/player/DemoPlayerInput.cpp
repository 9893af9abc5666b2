#include "game/player/DemoPlayerInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace Rework {

void DemoPlayerInput::Start() {
    if (_jumper && _groundChecker) {
        _jumper->Init(*_groundChecker);
        _jumper->Enable();
    }
    if (_mover) {
        _mover->Enable();
    }
}

void DemoPlayerInput::Update() {
    using engine::Key;
    const auto& input = GetGameObject().GetScene()->GetEngine().GetService<engine::InputSystem>();
    auto held = [&input](Key a, Key b) { return input.KeyHeld(a) || input.KeyHeld(b) ? 1.0f : 0.0f; };
    const engine::Vector2 stick{held(Key::Right, Key::D) - held(Key::Left, Key::A),
                                held(Key::Up, Key::W) - held(Key::Down, Key::S)};
    if (_mover) {
        _mover->Input(stick);
    }
    if (_jumper && input.KeyDown(Key::Space)) {
        _jumper->Jump();
    }
}

}  // namespace Rework
