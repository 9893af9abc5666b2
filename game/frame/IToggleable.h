#pragma once

namespace Rework {

/// A unit of composition that can be switched on and off. It keeps no record of its state:
/// enabling twice does the work twice (an adapter subscribes twice).
class IToggleable {
public:
    virtual ~IToggleable() = default;
    /// Switch on: an adapter subscribes its handlers, a component sets its own flag.
    virtual void Enable() = 0;
    /// Switch off: an adapter removes its handlers, a component clears its flag.
    virtual void Disable() = 0;
};

}  // namespace Rework
