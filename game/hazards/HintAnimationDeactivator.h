#pragma once

#include "game/hazards/HintAnimationZone.h"

namespace Rework::Environment {

/// Hides the hint: plays "Hide" when the target enters, whether or not it was shown.
class HintAnimationDeactivator : public HintAnimationZone {
public:
    HintAnimationDeactivator() : HintAnimationZone("Hide") {}

    static void Reflect(engine::TypeBuilder<HintAnimationDeactivator>& type) {
        type.Base<HintAnimationZone>();
    }
};

}  // namespace Rework::Environment
