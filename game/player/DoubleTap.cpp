#include "game/player/DoubleTap.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

bool DoubleTap::IsJump() {
    if (_isFirstTap) {
        _tapDuration += engine::Time::DeltaTime();
        if (_tapDuration > _doubleTapTime) {
            _isFirstTap = false;
        }
    } else {
        _tapDuration = 0;
    }
    // A finger that went down in this frame is a tap, whether or not another lifted in the same
    // frame or it lifted again itself (a short tap on a slow device).
    const int touchCount = engine::Input::TouchCount();
    const bool tapped = engine::Input::TouchesBegan() > 0 || engine::Input::GetMouseButtonDown(0);
    _lastTouchCount = touchCount;
    if (!tapped) {
        return false;
    }
    if (!_isFirstTap) {
        _isFirstTap = true;
        return false;
    }
    if (_tapDuration < _doubleTapTime) {
        _isFirstTap = false;
        _tapDuration = 0;
        return true;
    }
    return false;
}

void DoubleTap::Update() {
    // The jump button is the desktop's double tap; tap detection runs on regardless.
    const bool doubleTapped = IsJump();
    if (doubleTapped || engine::Input::GetButtonDown("Jump")) {
        Executed.Raise();
    }
}

void DoubleTap::Reflect(engine::TypeBuilder<DoubleTap>& type) {
    type.Field("_doubleTapTime", &DoubleTap::_doubleTapTime)
        .Field("_isFirstTap", &DoubleTap::_isFirstTap)
        .Field("_tapDuration", &DoubleTap::_tapDuration)
        .Field("_lastTouchCount", &DoubleTap::_lastTouchCount);
}
