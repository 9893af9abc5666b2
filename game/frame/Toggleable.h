#pragma once

#include "game/frame/IToggleable.h"

namespace Rework {

/// A unit that does nothing; stands wherever a unit is required but nothing is to happen.
class Toggleable final : public IToggleable {
public:
    void Enable() override;
    void Disable() override;

    /// The one shared instance, created on first use and alive until the process ends.
    static Toggleable& Empty();
};

}  // namespace Rework
