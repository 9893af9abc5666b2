/*
 * Joins two units by passing their addresses, in argument order, to a new ToggleChain.
 */
#include "game/frame/ToggleableExtensions.h"

#include "game/frame/ToggleChain.h"

namespace Rework::ToggleableExtensions {

std::unique_ptr<IToggleable> Append(IToggleable& toggleable, IToggleable& other) {
    return ToggleChain::Create({&toggleable, &other});
}

}  // namespace Rework::ToggleableExtensions
