#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "game/frame/IToggleable.h"

namespace Rework {

/// Switches a fixed sequence of units together, first to last for both Enable and Disable.
/// The chain shares the caller's sequence (no copy), so later replacements of its elements are
/// seen by the chain. Elements are not owned: their composition root keeps them alive.
class ToggleChain final : public IToggleable {
public:
    /// Throws engine::ArgumentNullError("toggleables") when `toggleables` is null.
    explicit ToggleChain(std::shared_ptr<std::vector<IToggleable*>> toggleables);

    /// Calls Enable on every element in order. A null element throws engine::InvalidOperationError;
    /// an element's failure ends the walk there and propagates, later elements are not called.
    void Enable() override;
    /// Calls Disable on every element in the same order as Enable (not reversed); fails like Enable.
    void Disable() override;

    /// A new chain over exactly the given sequence.
    static std::unique_ptr<IToggleable> Create(std::shared_ptr<std::vector<IToggleable*>> toggleables);
    /// A new chain over a fresh sequence holding the given units.
    static std::unique_ptr<IToggleable> Create(std::initializer_list<IToggleable*> toggleables);

private:
    template <typename Operation>
    void Walk(Operation operation);

    std::shared_ptr<std::vector<IToggleable*>> _toggleables;
};

}  // namespace Rework
