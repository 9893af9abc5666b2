/*
 * Both switches have empty bodies, and Empty returns the same function-local static on each call.
 */
#include "game/frame/Toggleable.h"

namespace Rework {

void Toggleable::Enable() {}

void Toggleable::Disable() {}

Toggleable& Toggleable::Empty() {
    static Toggleable empty;
    return empty;
}

}  // namespace Rework
