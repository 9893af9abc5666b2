/*
 * Queues scripted space-key presses and releases as the character passes each z mark, with _next
 * as the cursor into the marks.
 */
#include "game/legacy/thirdperson/ThirdPersonDemoDriver.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

void ThirdPersonDemoDriver::Update() {
    const engine::Transform* character = _character.Get();
    if (character == nullptr) {
        return;
    }
    const double now = engine::Time::GameTime();
    // Releasing first lets a due mark press again in the same update; a mark passed while the key
    // is held waits for this release.
    if (_held && now >= _releaseAt) {
        Press(false);
    }
    if (!_held && _next < static_cast<int>(_jumpAtZ.size()) && character->Position().z >= _jumpAtZ[_next]) {
        ++_next;
        _releaseAt = now + _holdTime;
        Press(true);
    }
}

void ThirdPersonDemoDriver::Press(bool down) {
    _held = down;
    GetGameObject().GetScene()->GetEngine().GetService<engine::InputSystem>().QueueKey(engine::Key::Space,
                                                                                       down);
}
