#pragma once

#include <cstdint>

namespace Mallow::Helpers {

struct DateTimeHelpers {
    /// The engine's current UTC time in whole seconds since 1970-01-01 00:00:00 UTC.
    static std::int64_t UnixTimestamp();
};

}  // namespace Mallow::Helpers
