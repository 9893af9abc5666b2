#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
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

/// A weak reference to `body`, following the life of the object that implements it; missing for
/// null or for a body that is no engine object.
inline engine::Ref<IRacerBody> RefToBody(IRacerBody* body) {
    return engine::Ref<IRacerBody>(body, dynamic_cast<const engine::Object*>(body));
}

}  // namespace Rework
