#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

namespace engine {

/// Clips the graphics below its object to its rect; pointers outside it miss them too.
class Mask : public Component {
public:
    static void Reflect(TypeBuilder<Mask>&) {}
};

}  // namespace engine
