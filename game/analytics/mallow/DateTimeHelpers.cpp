/*
 * Reads the time from the engine's clock, not the system's directly.
 */
#include "game/analytics/mallow/DateTimeHelpers.h"

#include "engine/platform/UtcClock.h"

namespace Mallow::Helpers {

std::int64_t DateTimeHelpers::UnixTimestamp() {
    return engine::UtcClock::UnixSeconds();
}

}  // namespace Mallow::Helpers
