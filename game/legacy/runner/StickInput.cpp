/*
 * Rewrites `state` every frame, from a person's controls or from a random draw, for other
 * components to read through GetState. On the player's path Update counts taps first, then sets
 * crouch, jump and move, and last lets an old double tap lapse. Both paths start from a direction
 * with a fixed forward part and pass it through Flatten; the random path writes only `move`.
 */
#include "game/legacy/runner/StickInput.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/player/VariableJoystick.h"

void StickInput::Reflect(engine::TypeBuilder<StickInput>& type) {
    type.Field("_variableJoystick", &StickInput::_variableJoystick)
        .Field("_isPlayer", &StickInput::_isPlayer)
        .Field("_maxXOffset", &StickInput::_maxXOffset)
        .Field("walkByDefault", &StickInput::walkByDefault)
        .Field("canCrouch", &StickInput::canCrouch)
        .Field("canJump", &StickInput::canJump)
        .Field("_doubleTapDelay", &StickInput::_doubleTapDelay);
}

void StickInput::Start() {
    if (!_isPlayer) {
        return;
    }
    if (VariableJoystick* joystick = _variableJoystick.Get()) {
        joystick->SetMode(JoystickType::Floating);
    }
    if (engine::Camera* main = engine::Camera::Main()) {
        cam = engine::Ref<engine::Transform>(&main->GetTransform(), &main->GetGameObject());
    }
}

void StickInput::Update() {
    if (_isPlayer) {
        UpdatePlayer();
    } else {
        UpdateRandom();
    }
}

// `_isToched` means an earlier tap is waiting for a partner, and `_time` is when the latest tap
// came. With a delay of 0.5, taps at 1.0 and 1.3 raise `_jump`; the next at 2.0 is too late, so it
// clears the flag and drops into the last block as a new first tap.
void StickInput::CountTaps(float now) {
    // A finger that went down in this frame or a mouse press is a tap of the primary pointer (by
    // the touch's phase: a lift and a press in one frame leave the count as it was).
    const bool down = engine::Input::TouchesBegan() > 0 || engine::Input::GetMouseButtonDown(0);
    if (!down) {
        return;
    }
    if (_isToched) {
        if (now - _time <= _doubleTapDelay) {
            _jump = true;
            _time = now;
        } else {
            _isToched = false;
        }
    }
    if (!_isToched) {
        _isToched = true;
        _time = now;
    }
}

void StickInput::UpdatePlayer() {
    const float now = static_cast<float>(engine::Time::GameTime());
    CountTaps(now);
    state.crouch = canCrouch && engine::Input::GetKey(engine::Key::C);
    // Read after CountTaps, so a double tap asks for the jump in the very frame of its second tap.
    state.jump = canJump && (engine::Input::GetButton("Jump") || _jump);

    state.move = PlayerDirection(_variableJoystick ? _variableJoystick->Horizontal() : 0.0f);

    const bool shift = engine::Input::GetKey(engine::Key::LeftShift);
    const float speed = walkByDefault ? (shift ? 1.0f : 0.5f) : (shift ? 0.5f : 1.0f);
    state.move = state.move * speed;

    if (_jump && now - _time > 0.5f) {
        _jump = false;  // a double tap asks for a jump for half a second
    }
}

// The constant 1 ahead keeps the vector from being zero and limits the steering: full deflection
// gives (1, 0, 1), 45 degrees off the view's forward.
engine::Vector3 StickInput::PlayerDirection(float horizontal) const {
    const engine::Quaternion view = cam ? cam->Rotation() : engine::Quaternion::Identity();
    return Flatten(view * engine::Vector3(horizontal, 0, 1).Normalized());
}

void StickInput::UpdateRandom() {
    float a = engine::Random::Range(-1.0f, 1.0f);
    const float x = GetTransform().Position().x;
    // At or beyond an edge only the sign of the draw is forced: at x = 6 with the default offset,
    // 0.4 becomes -0.4 and leads back inside.
    if (x >= _maxXOffset) {
        a = -std::fabs(a);
    } else if (x <= -_maxXOffset) {
        a = std::fabs(a);
    }
    state.move = Flatten(engine::Vector3(a, 0, 1).Normalized());
}

engine::Vector3 StickInput::Flatten(engine::Vector3 direction) const {
    if (direction == engine::Vector3::Zero()) {
        return engine::Vector3::Zero();
    }
    return engine::Vector3::ProjectOnPlane(direction, GetTransform().Up()).Normalized();
}
