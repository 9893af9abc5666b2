#pragma once

#include "engine/math/Vector3.h"

namespace Rework {

/// Where a racer is on the course, whichever generation it belongs to: the point the placing, the
/// catch-up boost and the race HUD measure. Implemented by engine objects (components).
class IRacerBody {
public:
    virtual ~IRacerBody() = default;
    /// World position of the racer's main body, metres.
    virtual engine::Vector3 Position() const = 0;
};

}  // namespace Rework
