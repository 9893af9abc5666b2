#pragma once

#include "game/hazards/HintAnimationZone.h"

namespace Rework::Environment {

/// Shows the hint: plays "Show" when the target enters.
class HintAnimationActivator : public HintAnimationZone {
public:
    HintAnimationActivator() : HintAnimationZone("Show") {}

    static void Reflect(engine::TypeBuilder<HintAnimationActivator>& type) { type.Base<HintAnimationZone>(); }
};

}  // namespace Rework::Environment
