#pragma once

#include "engine/core/Event.h"

namespace Rework {

/// Something that makes a character jump and tells when it took off and landed.
class IJumper {
public:
    virtual ~IJumper() = default;
    virtual engine::Event<>& Jumped() = 0;
    virtual engine::Event<>& Landed() = 0;
    /// Jumps if the jumper allows it now; otherwise does nothing.
    virtual void Jump() = 0;
};

}  // namespace Rework
