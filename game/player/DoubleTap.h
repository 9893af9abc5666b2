#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

/// Detects a double tap anywhere on the screen from the fingers that went down (and the mouse
/// button), once per frame, timed in game time; raises `Executed` in the frame of the second tap, and in the
/// frame the "Jump" button (space, a controller's bottom face button) goes down.
class DoubleTap : public engine::Component {
public:
    /// One step of tap detection; true when this frame's tap completes a double tap.
    bool IsJump();
    engine::Event<> Executed;

    void Update() override;

    static void Reflect(engine::TypeBuilder<DoubleTap>& type);

private:
    /// Seconds allowed between the two taps.
    float _doubleTapTime = 0.25f;
    bool _isFirstTap = false;
    /// Seconds since the first tap.
    float _tapDuration = 0;
    int _lastTouchCount = 0;
};
