#pragma once

/// The race participants' coarse start/stop contract, switched on by the start gate when the race begins.
class IStartable {
public:
    virtual ~IStartable() = default;
    /// The race has begun: start racing behaviour (run, fire, update the placing).
    virtual void EnableInGame() = 0;
    /// Stop the racing behaviour.
    virtual void DisableInGame() = 0;
};
