#pragma once

#include <memory>

#include "game/frame/IToggleable.h"

namespace Rework::ToggleableExtensions {

/// A chain that switches `toggleable` and then `other`, in that order for Enable and for Disable.
/// Neither unit is owned; both must outlive the returned chain.
std::unique_ptr<IToggleable> Append(IToggleable& toggleable, IToggleable& other);

}  // namespace Rework::ToggleableExtensions
