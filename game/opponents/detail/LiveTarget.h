#pragma once

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Ref.h"

namespace Rework::detail {

/// The adapter's collaborator, or an InvalidOperationError naming the adapter and the part when
/// the part's object was destroyed while the adapter still listens.
template <class T>
T& LiveTarget(const engine::Ref<T>& target, const char* adapter, const char* part) {
    if (target.IsMissing()) {
        throw engine::InvalidOperationError(std::string(adapter) + ": " + part + " no longer exists");
    }
    return *target;
}

}  // namespace Rework::detail
