#pragma once

#include "engine/core/Event.h"
#include "engine/math/Vector2.h"

namespace Rework {

/// Raw drags of a pointer over a UI element, in unit space (screen widths).
class IPointerInput {
public:
    virtual ~IPointerInput() = default;
    virtual engine::Event<>& Pressed() = 0;
    virtual engine::Event<>& Released() = 0;
    /// The pointer's movement since the previous report, in unit space.
    virtual engine::Event<engine::Vector2>& Delta() = 0;
};

}  // namespace Rework
