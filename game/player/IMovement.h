#pragma once

#include "engine/core/Event.h"
#include "engine/math/Vector2.h"

namespace Rework {

/// Something that moves a character from a two-axis input and reports when it moves and stops.
class IMovement {
public:
    virtual ~IMovement() = default;
    /// Raised in every physics step in which the character moves.
    virtual engine::Event<>& Moved() = 0;
    /// Raised once when a run of movement ends.
    virtual engine::Event<>& Stopped() = 0;
    /// Feeds the input; it takes effect at the next physics step.
    virtual void Input(engine::Vector2 input) = 0;
};

}  // namespace Rework
