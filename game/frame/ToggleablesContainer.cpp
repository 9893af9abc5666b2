/*
 * Keeps an ordered list of distinct units and switches them through one Walk. A guard raises
 * _walkDepth while a walk runs, and Add refuses to change the list while that count is above zero.
 * Because it is a count and not a flag, a member may start another walk from inside one.
 */
#include "game/frame/ToggleablesContainer.h"

#include <algorithm>

#include "engine/core/Errors.h"

namespace Rework {

namespace {

/// Counts a walk in progress for as long as it lives, also when a member throws.
class WalkGuard {
public:
    explicit WalkGuard(int& depth) : _depth(depth) { ++_depth; }
    ~WalkGuard() { --_depth; }
    // A copy would lower the shared count a second time when it is destroyed.
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    int& _depth;
};

}  // namespace

void ToggleablesContainer::Add(IToggleable* toggleable) {
    if (toggleable == nullptr) {
        throw engine::ArgumentNullError("toggleable");
    }
    // push_back may reallocate the vector, which would invalidate the iterators of the loop in
    // Walk.
    if (_walkDepth > 0) {
        throw engine::InvalidOperationError("container changed during a walk");
    }
    if (std::find(_mediators.begin(), _mediators.end(), toggleable) != _mediators.end()) {
        throw engine::InvalidOperationError();
    }
    _mediators.push_back(toggleable);
}

void ToggleablesContainer::EnableAll() {
    Walk([](IToggleable& toggleable) { toggleable.Enable(); });
}

void ToggleablesContainer::DisableAll() {
    Walk([](IToggleable& toggleable) { toggleable.Disable(); });
}

template <typename Operation>
void ToggleablesContainer::Walk(Operation operation) {
    WalkGuard guard(_walkDepth);
    for (IToggleable* toggleable : _mediators) {
        operation(*toggleable);
    }
}

}  // namespace Rework
