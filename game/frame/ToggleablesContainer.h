#pragma once

#include <cstddef>
#include <vector>

#include "game/frame/IToggleable.h"

namespace Rework {

/// The set of adapters a composition root builds, switched together when the root is enabled or
/// disabled. Members are not owned: the root owns its adapters and keeps them for its whole life.
class ToggleablesContainer {
public:
    /// Appends a unit. Throws engine::ArgumentNullError("toggleable") for null and
    /// engine::InvalidOperationError (empty message) for a unit already held, or with a message when
    /// called from inside a walk; in every failure the container is unchanged.
    void Add(IToggleable* toggleable);

    /// Calls Enable on every member in insertion order; a member's failure ends the walk and propagates.
    void EnableAll();
    /// Calls Disable on every member in insertion order; a member's failure ends the walk and propagates.
    void DisableAll();

    std::size_t Count() const { return _mediators.size(); }

private:
    template <typename Operation>
    void Walk(Operation operation);

    std::vector<IToggleable*> _mediators;
    int _walkDepth = 0;  // walks in progress; nested walks are allowed, changes during one are not
};

}  // namespace Rework
