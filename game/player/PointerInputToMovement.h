#pragma once

#include "engine/math/Vector2.h"
#include "game/frame/IToggleable.h"
#include "game/player/IMovement.h"
#include "game/player/IPointerInput.h"

namespace Rework {

/// Feeds every pointer drag delta (unit space) to the movement as its input. Both must outlive
/// the adapter.
class PointerInputToMovement : public IToggleable {
public:
    PointerInputToMovement(IPointerInput& pointerInput, IMovement& movement)
        : _pointerInput(pointerInput), _movement(movement) {}

    void Enable() override { _pointerInput.Delta().Add(this, &PointerInputToMovement::OnInputDelta); }
    void Disable() override { _pointerInput.Delta().Remove(this, &PointerInputToMovement::OnInputDelta); }

    void OnInputDelta(engine::Vector2 delta) { _movement.Input(delta); }

private:
    IPointerInput& _pointerInput;
    IMovement& _movement;
};

}  // namespace Rework
