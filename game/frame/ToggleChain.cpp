/*
 * Applies one switch call, Enable or Disable, to a shared sequence of units. Both public calls
 * pass a small lambda to Walk, which keeps the order and the null check in one place. The sequence
 * is held through a shared pointer, so an edit by the caller is seen even by a walk in progress.
 */
#include "game/frame/ToggleChain.h"

#include <cstddef>
#include <utility>

#include "engine/core/Errors.h"

namespace Rework {

ToggleChain::ToggleChain(std::shared_ptr<std::vector<IToggleable*>> toggleables)
    : _toggleables(std::move(toggleables)) {
    if (!_toggleables) {
        throw engine::ArgumentNullError("toggleables");
    }
}

void ToggleChain::Enable() {
    Walk([](IToggleable& toggleable) { toggleable.Enable(); });
}

void ToggleChain::Disable() {
    Walk([](IToggleable& toggleable) { toggleable.Disable(); });
}

template <typename Operation>
void ToggleChain::Walk(Operation operation) {
    // Index-based, re-reading the size: the caller shares the sequence and an element may change it
    // while it runs, which would invalidate iterators.
    const auto& toggleables = *_toggleables;
    // A unit appended during the walk is still reached by it. Removing element 0 while i is 1
    // moves the old element 2 to index 1, so that unit is skipped.
    for (std::size_t i = 0; i < toggleables.size(); ++i) {
        IToggleable* toggleable = toggleables[i];
        // Checked step by step: with {a, null, b}, a has already been switched when this throws.
        if (toggleable == nullptr) {
            throw engine::InvalidOperationError("null element in toggle chain");
        }
        operation(*toggleable);
    }
}

std::unique_ptr<IToggleable> ToggleChain::Create(std::shared_ptr<std::vector<IToggleable*>> toggleables) {
    return std::make_unique<ToggleChain>(std::move(toggleables));
}

std::unique_ptr<IToggleable> ToggleChain::Create(std::initializer_list<IToggleable*> toggleables) {
    return Create(std::make_shared<std::vector<IToggleable*>>(toggleables));
}

}  // namespace Rework
